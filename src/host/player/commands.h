// The player's commands on their way from the displays' threads to the show's.
#pragma once
#include "keys/keys.h"

// Hands a command to the show's thread, which acts on it at its next poll; safe from any thread.
void player_push(player_command command);
// The next command handed over, oldest first; false if none waits.
bool commands_take(player_command *command);
