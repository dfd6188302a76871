// mode13 in a browser: the page's options -> the host's set-up -> run_show, again from its start whenever the
// player restarts it. The show, the machine and the host are the native ones; the page supplies the display,
// the sound card, the keys and the clock's sleep (platform_web.cpp and the files beside it).
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "benchmark/show_benchmark.h"
#include "host.h"
#include "options/options.h"
#include "player/parts.h"
#include "show/show.h"
#include "show_afresh.h"
#include "sys.h"

// clang-format off
// A number, or -1 for an option the URL does not give.
EM_JS(int, web_option, (const char *name), { return Module.web.option(UTF8ToString(name)); });
EM_JS(void, web_start_text, (char *text, int size), { Module.web.startText(text, size); });
EM_JS(void, web_parts, (const char *text), { Module.web.parts(UTF8ToString(text)); });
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

// The address's moment (#t=12.5, #t=0:12.5, #rotozoom), read as --start reads it. A link that names no
// moment of the show plays from the start, and says why.
static void read_start(const show_parts &parts) {
  char text[64] = "";
  web_start_text(text, sizeof text);
  if (!text[0]) return;
  const char *when = std::strncmp(text, "t=", 2) ? text : text + 2;
  switch (parse_when(when, parts, &host_opt.start_ms)) {
    case WHEN_OK:
      return;
    case WHEN_PAST_END:
      std::fprintf(stderr, "mode13: #%s is past the show's end at %.3f s: playing from the start\n", text,
                   parts.end_ms / 1000.0);
      break;
    case WHEN_BAD:
      std::fprintf(stderr,
                   "mode13: #%s names no moment of the show (t=SECONDS, t=M:SS.s or a part): playing "
                   "from the start\n",
                   text);
      break;
  }
  host_opt.start_ms = 0;
}

// The controller's table of contents: "name start_ms" a part, then "end length_ms".
static void send_parts(const show_parts &parts) {
  std::string text;
  char line[64];
  for (const show_part &p : parts.part) {
    std::snprintf(line, sizeof line, "%s %.6f\n", p.name, p.start_ms);
    text += line;
  }
  std::snprintf(line, sizeof line, "end %.6f\n", parts.end_ms);
  web_parts((text + line).c_str());
}

int main() {
  umask(022);  // emscripten's own is 0777, and a screenshot's file would be made unwritable
  read_options();
  if (host_opt.benchmark) sys_exit(benchmark_run());
  show_parts parts = parts_at(host_opt.fps);
  read_start(parts);
  if (!host_start(parts.end_ms)) sys_exit(2);
  if (!host_opt.headless) send_parts(parts);  // the controller's, which the player answers
  host_run(run_show, show_load_afresh);
}
