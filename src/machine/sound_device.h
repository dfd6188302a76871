// The sound kit's output devices: where the mixed module goes. The host provides them, one file each.
#pragma once

// An output device. The kit opens it in sound_init, starts it when a module plays, stops it before the module
// is detached, and closes it last. While started, the device pulls the sound through sound_render.
struct sound_device {
  // Opens the output for interleaved stereo float at rate Hz, not yet pulling; false if there is none.
  bool (*open)(int rate);
  // From now on the device calls sound_render for every block it outputs.
  void (*start)(void);
  // On return no sound_render call is running, and none starts until the next start.
  void (*stop)(void);
  // Closes the output; 0, or a kit error code if it could not be shut down.
  int (*close)(void);
  // As start, for the module that was playing at the last stop: it goes on where it stopped (a pause, a
  // seek) rather than beginning. Null: start serves.
  void (*resume)(void);
  // For a device that plays the module with a player of its own (a browser's audio thread): where the module
  // it plays stands now, in seconds. Null: the kit's module is the one heard, and its place is the kit's.
  double (*heard_s)(void);
  // True for a device that never pulls the sound (no output at all): the kit may make a module's player
  // ready in the background, since nothing plays it.
  bool silent;
};

// The devices for the next sound_init: the kit opens device, or fallback when device has none to open
// (null for no fallback). When neither opens, sound_init reports a hardware failure.
void sound_select_device(const sound_device *device, const sound_device *fallback);
// The device the kit is using (after sound_init), or null.
const sound_device *sound_active_device(void);
// Writes the next frames of the playing module, interleaved left/right at the mixing rate; silence when none
// plays. Called by the device only: from its own thread between start and stop, or from the show's thread.
void sound_render(float *interleaved, int frames);
// Where the playing module goes on from when the device resumes it: its place in seconds at the last hold,
// moved on by sound_follow_show.
double sound_resume_s(void);
