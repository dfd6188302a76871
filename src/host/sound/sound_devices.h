// The host's sound devices, one file each, for the kit's sound_select_device.
#pragma once
#include "sound_device.h"

// The sound card (whatever SDL's audio finds): mixes on SDL's audio thread, 512 frames a block. A module is
// heard from where it is when its first block plays, so that it keeps to the clock from its start.
extern const sound_device snd_sdl_device;
// From now on the module's start on the card waits for the show's next frame, the show's time 0.
void snd_sdl_follow_show(void);
// The recorder: the mix is pulled from the show's thread as show time advances (see record.h).
extern const sound_device snd_capture_device;
// No output at all: a machine without sound, and every headless run. Never renders.
extern const sound_device snd_silent_device;
// The browser's audio: libopenmpt in an AudioWorklet of the page, with the module's place kept by the clock.
extern const sound_device snd_web_device;
// How loud the sound card (SDL's, or the browser's) plays the mix: 0 (silent) to 1 (as mixed); safe from any
// thread.
void snd_card_set_gain(float gain);
