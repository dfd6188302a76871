// The player's commands on their way from the displays' threads to the show's.
#pragma once
#include "keys/keys.h"

// Hands a command to the show's thread, which acts on it at its next poll; safe from any thread.
void player_push(player_command command);
// A seek to show time ms (a click or a drag on a seek bar), as a command; safe from any thread.
void player_seek_to(double ms);
// The next command handed over, oldest first, and for PLAYER_SEEK_TO its time; false if none waits.
bool commands_take(player_command *command, double *ms);
