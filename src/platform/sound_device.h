// The sound kit's output devices: where the mixed module goes. One file per device.
#pragma once

// An output device. The kit opens it in sound_init, starts it when a module plays, stops it before the module
// is detached, and closes it last. While started, the device pulls the sound through sound_render.
struct sound_device {
  const char *name;
  // Opens the output for interleaved stereo float at rate Hz, not yet pulling; false if there is none.
  bool (*open)(int rate);
  // From now on the device calls sound_render for every block it outputs.
  void (*start)(void);
  // On return no sound_render call is running, and none starts until the next start.
  void (*stop)(void);
  // Closes the output; 0, or a kit error code if it could not be shut down.
  int (*close)(void);
};

// The sound card (whatever SDL's audio finds): mixes on SDL's audio thread, 1024 frames a block.
extern const sound_device sound_sdl_device;
// The recorder: the mix is pulled from the show's thread as show time advances (see record.h).
extern const sound_device sound_capture_device;
// No output at all: a machine without sound, and every headless run. Never renders.
extern const sound_device sound_silent_device;

// Chooses the device for the next sound_init; null (the default) lets the kit choose: silent when headless,
// else the sound card, falling back to silent when none opens.
void sound_select_device(const sound_device *device);
// The device the kit is using (after sound_init), or null.
const sound_device *sound_active_device(void);
// Writes the next frames of the playing module, interleaved left/right at the mixing rate; silence when none
// plays. Called by the device only: from its own thread between start and stop, or from the show's thread.
void sound_render(float *interleaved, int frames);
