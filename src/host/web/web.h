// The web host: the page's canvas as the display, its keys, its audio as the sound card.
#pragma once
#include "player/player.h"
#include "vid.h"

// The page's canvas; its keys go to the player (see player_push).
extern const vid_driver vid_web_driver;
// The command a key of the page gives (its KeyboardEvent.key), if any; a held key's repeats only for some.
bool web_key_command(const char *name, bool repeat, player_command *command);
// For the display, as it is about to show a frame: the first frame after the sound's start waits until the
// module's first samples are heard.
void snd_web_frame_coming(void);
