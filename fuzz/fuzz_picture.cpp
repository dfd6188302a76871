// The picture path under libFuzzer: the input is a picture file in the data folder, shown as a still and read
// as the rotozoom's texture, with some of the rotozoom's frames drawn from it. No display is registered and
// the clock is virtual, so a run costs only the reading and the drawing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "clock.h"
#include "display/screen.h"
#include "frame.h"
#include "pictures/picture.h"
#include "scenes/scene_rotozoom.h"
#include "sys.h"

static const char *const PICTURE_NAME = "fuzz.tga";
static std::string picture_path;

static void remove_folder(void) {
  unlink(picture_path.c_str());
  rmdir(picture_path.substr(0, picture_path.rfind('/')).c_str());
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  // Memory-backed when the system has it: the file is written anew for every input.
  std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  folder += "/mode13-fuzz-XXXXXX";
  if (!mkdtemp(folder.data())) {
    std::perror("fuzz_picture: mkdtemp");
    std::abort();
  }
  picture_path = folder + "/" + PICTURE_NAME;
  std::atexit(remove_folder);
  sys_set_data_folder(folder.c_str());
  set_video_mode(MODE_320X200X256);
  return 0;
}

// The frames drawn per input: the first, and some spread over the scene up to its widest zoom at the end.
static bool drawn_frame(int k) { return k == 0 || k == 1 || k % 50 == 49; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = std::fopen(picture_path.c_str(), "wb");
  if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
    std::perror("fuzz_picture: writing the picture");
    std::abort();
  }
  // What a short file leaves alone would otherwise come from the input before: every input starts clean.
  std::memset(picture_buffer, 0, PICTURE_BUFFER_BYTES);
  std::memset(texture_buffer, 0, PICTURE_BUFFER_BYTES);
  clock_init(true, 70, false);

  show_picture(PICTURE_NAME);

  load_picture(PICTURE_NAME, texture_buffer);
  load_picture_palette(texture_buffer);
  float a = 0.0f;
  for (int k = 0; k < ROTOZOOM_FRAMES; k++, a = rotozoom_next_angle(a))
    if (drawn_frame(k)) {
      draw_rotozoom_frame(a);
      end_of_frame("rotozoom", k);
    }

  // The sampler relies on the zeros behind the texture: no picture may reach into them.
  const uint8_t *tail = texture_buffer + PICTURE_BUFFER_BYTES;
  for (int n = 0; n < TEXTURE_TAIL_BYTES; n++)
    if (tail[n] != 0) {
      std::fprintf(stderr, "fuzz_picture: texture tail byte %d is %u, not 0\n", n, unsigned(tail[n]));
      std::abort();
    }
  return 0;
}
