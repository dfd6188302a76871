#include "quit.h"

#include "keyboard.h"
#include "player/player.h"
#include "record/record.h"
#include "sound.h"
#include "vga.h"
#include "vga_mode.h"

int host_quit(int status) {
  // 1. Silence: the music stops before anything is seen to go.
  sound_close();
  // 2. The displays down: the window closed, the terminal's own screen and cursor given back. Before the
  //    outputs, so that a line they say as they end is seen, not left on the terminal display's screen.
  vga_set_mode(VGA_MODE_TEXT);
  // 3. The keyboard: what was typed for the player and not read discarded, the terminal's settings back.
  player_give_back_keys();
  kbd_shutdown();
  // 4. The outputs: a recording kept whole, or its temporary files removed and its ffmpeg ended; the trace
  //    closed. Either may change the status (an output that could not be finished).
  status = record_close(status);
  status = trace_close(status);
  // 5. The status: a complete recording, WAV or frames of a show whose data was broken is no success.
  status = outputs_data_status(status);
  return status;
}
