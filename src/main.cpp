// mode13: command line -> host set-up -> run_show.
#include "benchmark.h"
#include "host.h"
#include "options.h"
#include "show/show.h"
#include "sys.h"

int main(int argc, char **argv) {
  parse_command_line(argc, argv);
  if (host_opt.benchmark) sys_exit(benchmark_run());
  if (!host_start(SHOW_HOLD_MS + SHOW_SCENE_FRAMES * 1000.0 / host_opt.fps)) sys_exit(2);
  sys_exit(run_show());
}
