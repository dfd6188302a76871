// The recording's sound device: the mix is pulled by the recorder, in lockstep with the show clock,
// on the show's own thread, so that the sound played at show time t lands in the file at t.
#include "record/recording.h"
#include "sound/sound_devices.h"
#include "sound.h"

static int pull(float *stereo, int frames) {
  sound_render(stereo, frames);
  return frames;
}

static bool capture_open(int) { return true; }
static void capture_start(void) { record_set_audio(pull); }
static void capture_stop(void) { record_set_audio(nullptr); }
static int capture_close(void) {
  record_set_audio(nullptr);
  return SOUND_OK;
}

const sound_device snd_capture_device = {capture_open, capture_start, capture_stop, capture_close,
                                         nullptr,      nullptr,       false};
