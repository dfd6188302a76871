// The silent device: the show runs in full with no sound and nothing said about it.
#include "sound/sound_devices.h"
#include "sound.h"

static bool silent_open(int) { return true; }
static void silent_start(void) {}
static void silent_stop(void) {}
static int silent_close(void) { return SOUND_OK; }

const sound_device snd_silent_device = {silent_open, silent_start, silent_stop, silent_close, nullptr, nullptr, true};
