/*
 * Plays the soundtrack through one shared handle: start_music loads the module into it and plays
 * that, and stop_music stops and frees the module before closing the kit.
 */
#include "show/music.h"

#include "sound.h"

// The loaded soundtrack: filled by start_music, released by stop_music.
static sound_module *module_handle;

void start_music(void) {
  sound_set_defaults();
  sound_init();
  int code = sound_load_module("piisi.s3m", 1, nullptr, &module_handle);
  if (code != 0) report_sound_error(code);
  sound_play_module(module_handle, 0);
}

void stop_music(void) {
  sound_stop_module(module_handle);
  int code = sound_free_module(module_handle);
  if (code != 0) report_sound_error(code);
  sound_close();
}
