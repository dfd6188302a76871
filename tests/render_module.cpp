// The native program's sound for a module, as raw samples: what the web build's worklet must give bit for bit.
// Usage: render_module MODULE SECONDS OUT.f32 [START_SECONDS]
// Renders through the sound kit itself, the way a sound card pulls it, so a change to the kit shows here. With
// START_SECONDS it first goes there as the player does after a pause or a seek (the kit's hold and follow).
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
static const sound_device pull_device = {pull_open, pull_start, pull_stop, pull_close, nullptr, nullptr};

static bool parse_seconds(const char *text, double &out) {
  char *end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0' && std::isfinite(out) && out >= 0;
}

int main(int argc, char **argv) {
  double seconds = 0, start = 0;
  if ((argc != 4 && argc != 5) || !parse_seconds(argv[2], seconds) || (argc == 5 && !parse_seconds(argv[4], start))) {
    std::fprintf(stderr, "usage: render_module MODULE SECONDS OUT.f32 [START_SECONDS]\n");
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
  if (argc == 5) {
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
  // Blocks of a size unlike the worklet's 128 frames: the samples must not depend on how they are pulled.
  constexpr int BLOCK = 1000;
  static float block[2 * BLOCK];
  long frames = std::lround(seconds * double(SOUND_MIXING_RATE));
  for (long done = 0; done < frames; done += BLOCK) {
    int n = frames - done < BLOCK ? int(frames - done) : BLOCK;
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
