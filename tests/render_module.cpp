// The native program's sound for a module, as raw samples: what the web build's worklet must give bit for bit.
// Usage: render_module [--block FRAMES] MODULE SECONDS OUT.f32 [START_SECONDS]
// Renders through the sound kit itself, pulled in blocks as a sound card pulls it, so a change to the kit
// shows here. libopenmpt's samples depend on how many frames each read asks for (in the last bits, around
// notes that start and end), so the blocks are those of the device compared with: by default 128 frames,
// the web audio render quantum the worklet is pulled in. With START_SECONDS it plays one block, then goes
// there as the player does after a pause or a seek (the kit's hold and follow): the player's seeks come on
// a module that has sounded, and from then on the samples do not depend on how long it had.
// OUT.f32 is float32 little-endian, interleaved stereo, at the kit's mixing rate.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "clock.h"
#include "sound.h"
#include "sound_device.h"

static bool pull_open(int) { return true; }
static void pull_start(void) {}
static void pull_stop(void) {}
static int pull_close(void) { return SOUND_OK; }
static const sound_device pull_device = {pull_open, pull_start, pull_stop, pull_close, nullptr, nullptr, false};

static bool parse_seconds(const char *text, double &out) {
  char *end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(out) && out >= 0;
}

constexpr int MAX_BLOCK = 8192;

int main(int argc, char **argv) {
  int block_frames = 128;
  if (argc >= 3 && std::strcmp(argv[1], "--block") == 0) {
    char *end = nullptr;
    long n = std::strtol(argv[2], &end, 10);
    block_frames = *end == '\0' && n > 0 && n <= MAX_BLOCK ? int(n) : 0;
    argc -= 2;
    argv += 2;
  }
  double seconds = 0, start = 0;
  if (block_frames == 0 || (argc != 4 && argc != 5) || !parse_seconds(argv[2], seconds) ||
      (argc == 5 && !parse_seconds(argv[4], start))) {
    std::fprintf(stderr, "usage: render_module [--block FRAMES] MODULE SECONDS OUT.f32 [START_SECONDS]\n");
    return 2;
  }
  FILE *in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 2;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(in);

  // The virtual clock stands at 0, so that the kit's follow counts from 0 exactly, as in the worklet.
  clock_init(true, 70.0, false);
  sound_select_device(&pull_device, nullptr);
  sound_set_defaults();
  sound_init();
  sound_module *module = nullptr;
  int code = sound_load_module_bytes(bytes.data(), bytes.size(), &module);
  if (code != SOUND_OK) report_sound_error(code);
  static float block[2 * MAX_BLOCK];
  if (argc == 5) {
    sound_play_module(module, 0);
    sound_render(block, block_frames);
    sound_stop_module(module);
    sound_hold(true);
    sound_play_module(module, 0);
    sound_follow_show(start * 1000.0);
    sound_hold(false);
  } else {
    sound_play_module(module, 0);
  }

  FILE *out = std::fopen(argv[3], "wb");
  if (!out) {
    std::perror(argv[3]);
    return 2;
  }
  long frames = std::lround(seconds * double(SOUND_MIXING_RATE));
  for (long done = 0; done < frames; done += block_frames) {
    int n = frames - done < block_frames ? int(frames - done) : block_frames;
    sound_render(block, n);
    if (std::fwrite(block, sizeof(float), size_t(2 * n), out) != size_t(2 * n)) {
      std::perror(argv[3]);
      return 2;
    }
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 2;
  }
  sound_stop_module(module);
  sound_free_module(module);
  sound_close();
  return 0;
}
