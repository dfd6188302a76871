// The player's commands on their way from the displays' threads to the show's.
#pragma once
#include "keys/keys.h"

// The next command handed over, oldest first; false if none waits.
bool commands_take(player_command *command);
