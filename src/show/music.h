// Soundtrack control: the sound kit plays piisi.s3m in the background from start_music to stop_music.
#pragma once

// Sets the kit up, loads "piisi.s3m" and starts it playing; a kit failure ends the program (status 255).
void start_music(void);
// Stops the music, frees the module and shuts the kit down; a kit failure ends the program (status 255).
void stop_music(void);
