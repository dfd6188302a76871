// The sound card in a browser: the page's AudioWorklet plays the module with a libopenmpt of its own (the
// one the kit checks it with here, built from the same source), so that its samples are the native mix.
// The kit's calls reach it through the page's sound object; nothing is mixed on the show's thread.
#include <emscripten.h>

#include "clock.h"
#include "monotonic.h"
#include "sound/sound_devices.h"
#include "sound.h"
#include "web.h"

// clang-format off
EM_JS(int, web_sound_open, (int rate), { return Module.web.soundOpen(rate) ? 1 : 0; });
EM_JS(void, web_sound_play, (void), { Module.web.soundPlay(); });
EM_JS(void, web_sound_stop, (void), { Module.web.soundStop(); });
EM_JS(void, web_sound_resume, (double seconds), { Module.web.soundResume(seconds); });
EM_JS(void, web_sound_gain, (double gain), { Module.web.soundGain(gain); });
EM_JS(double, web_sound_latency_s, (void), { return Module.web.soundLatency(); });
// clang-format on

// The module's time 0 is the show's first frame after the start, as on the native sound card: it is told
// to play as that frame is about to be shown, and the frame waits until its first samples are heard. From
// then on its place is where the clock says, the clock and the worklet both running on real time.
static bool awaiting_frame;  // started, its first frame still to come
static bool sounding;        // heard from module place zero_s at the real show time zero_ms
static double zero_ms, zero_s;

void snd_web_frame_coming(void) {
  if (!awaiting_frame) return;
  awaiting_frame = false;
  web_sound_play();
  // A wait of some tens of ms, once a start, that the show's clock sees as the frame's own lateness.
  double heard_at = monotonic_ms() + 1000.0 * web_sound_latency_s();
  while (monotonic_ms() < heard_at) {
  }
  sounding = true;
  zero_ms = clock_real_ms();
  zero_s = 0;
}

static bool web_open(int rate) { return web_sound_open(rate); }

static void web_start(void) {
  awaiting_frame = true;
  sounding = false;
  zero_s = 0;
}

static double web_heard_s(void) { return sounding ? zero_s + (clock_real_ms() - zero_ms) / 1000.0 : zero_s; }

// The place it stopped at stays what it is heard at, for the kit's hold.
static void web_stop(void) {
  zero_s = web_heard_s();
  awaiting_frame = false;
  sounding = false;
  web_sound_stop();
}

// Heard from the next frame on: the module goes on as far on as the clock will be when it is heard.
static void web_resume(void) {
  awaiting_frame = false;
  sounding = true;
  zero_ms = clock_real_ms();
  zero_s = sound_resume_s();
  web_sound_resume(zero_s + web_sound_latency_s());
}

static int web_close(void) {
  web_stop();
  return SOUND_OK;
}

const sound_device snd_web_device = {web_open, web_start, web_stop, web_close, web_resume, web_heard_s, false};

void snd_card_set_gain(float gain) { web_sound_gain(gain); }
