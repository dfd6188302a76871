// The module path under libFuzzer: the input is a module file's bytes, loaded as sound_load_module loads
// a file it has read (the kit's extent check, then libopenmpt), and when it loads, played for a few blocks
// the way an output device pulls them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "sound.h"
#include "sound_device.h"

// A device that is always there and pulls nothing by itself: the blocks are pulled below.
static bool device_open(int) { return true; }
static void device_nothing(void) {}
static int device_close(void) { return SOUND_OK; }
static const sound_device fuzz_device = {device_open, device_nothing, device_nothing, device_close};

enum { BLOCK_FRAMES = 1024, BLOCKS = 4 };

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  sound_set_defaults();
  sound_select_device(&fuzz_device, nullptr);
  sound_init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  sound_module *m = nullptr;
  int code = sound_load_module_bytes(data, size, &m);
  switch (code) {
    case SOUND_OK:
      break;
    case SOUND_ERR_END_OF_FILE:
    case SOUND_ERR_INVALID_MODULE:
    case SOUND_ERR_OUT_OF_MEMORY:
      return 0;
    default:  // bytes in memory cannot fail to open or read
      std::fprintf(stderr, "fuzz_module: load gave kit code %d\n", code);
      std::abort();
  }
  static float block[2 * BLOCK_FRAMES];
  sound_play_module(m, 0);
  for (int i = 0; i < BLOCKS; i++) sound_render(block, BLOCK_FRAMES);
  sound_stop_module(m);
  if (sound_free_module(m) != SOUND_OK) std::abort();
  return 0;
}
