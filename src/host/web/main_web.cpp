// mode13 in a browser: the page's options -> the host's set-up -> run_show, again from its start whenever the
// player restarts it. The show, the machine and the host are the native ones; the page supplies the display,
// the sound card, the keys and the clock's sleep (platform_web.cpp and the files beside it).
#include <emscripten.h>
#include <sys/stat.h>

#include "benchmark/show_benchmark.h"
#include "host.h"
#include "options/options.h"
#include "show/show.h"
#include "show_afresh.h"
#include "sys.h"

// clang-format off
// A number, or -1 for an option the URL does not give.
EM_JS(int, web_option, (const char *name), { return Module.web.option(UTF8ToString(name)); });
// clang-format on

// The page's URL is the command line: what its options ask for, as the native options would. Fast is
// --headless (the virtual clock, no sound) but still seen, trace is --trace - (the console), benchmark
// --benchmark.
static void read_options(void) {
  host_opt.headless = web_option("fast") > 0;
  host_opt.benchmark = web_option("benchmark") > 0;
  host_opt.loop = web_option("loop") > 0 && !host_opt.headless;
  host_opt.mute = web_option("mute") > 0;
  int volume = web_option("volume");
  host_opt.volume = volume >= 0 && volume <= 100 ? volume : 100;
  if (web_option("trace") > 0) host_opt.trace_path = "-";
  host_opt.threads = 1;  // the page has one thread
  host_opt.screenshot_dir = "/screenshots";
}

int main() {
  umask(022);  // emscripten's own is 0777, and a screenshot's file would be made unwritable
  read_options();
  if (host_opt.benchmark) sys_exit(benchmark_run());
  if (!host_start(SHOW_HOLD_MS + SHOW_SCENE_FRAMES * 1000.0 / host_opt.fps)) sys_exit(2);
  host_run(run_show, show_load_afresh);
}
