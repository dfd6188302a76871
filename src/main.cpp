// mode13: command line -> host set-up -> run_show, again from its start whenever the player restarts it.
#include "benchmark/show_benchmark.h"
#include "host.h"
#include "options/options.h"
#include "player/player.h"
#include "scenes/tile_grid.h"
#include "show/show.h"
#include "show_afresh.h"
#include "sys.h"

int main(int argc, char **argv) {
  sys_open_standard_streams();
  parse_command_line(argc, argv);
  if (host_opt.benchmark) sys_exit(benchmark_run());
  if (!host_start(SHOW_HOLD_MS + SHOW_SCENE_FRAMES * 1000.0 / host_opt.fps)) sys_exit(2);
  player_set_icon(GRID_LOGO.cells, GRID_LOGO.columns, GRID_LOGO.rows);
  host_run(run_show, show_load_afresh);
}
