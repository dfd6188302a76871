// mode13: command line -> host set-up -> run_show, again from its start whenever the player restarts it.
#include <cstring>

#include "benchmark.h"
#include "host.h"
#include "options.h"
#include "pictures/picture.h"
#include "player.h"
#include "scenes/tile_grid.h"
#include "show/show.h"
#include "sys.h"

// A fresh start of the show is a fresh load of its program: what it keeps from one routine to the next
// starts zeroed, as it did when the program was loaded, so that a picture file it cannot read shows the same
// on every run. (Its tables and its module it makes again itself.)
static void load_show_afresh(void) {
  std::memset(picture_buffer, 0, PICTURE_BUFFER_BYTES);
  std::memset(texture_buffer, 0, PICTURE_BUFFER_BYTES + TEXTURE_TAIL_BYTES);
}

int main(int argc, char **argv) {
  parse_command_line(argc, argv);
  if (host_opt.benchmark) sys_exit(benchmark_run());
  if (!host_start(SHOW_HOLD_MS + SHOW_SCENE_FRAMES * 1000.0 / host_opt.fps)) sys_exit(2);
  player_set_icon(GRID_LOGO.cells, GRID_LOGO.columns, GRID_LOGO.rows);
  sys_exit(player_run(run_show, load_show_afresh));
}
