// The window, as a viewer sees it: under an X server of the test's own (Xvfb), read back from the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testkit.h"

#ifdef MODE13_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

using namespace std::chrono_literals;
using test_clock = std::chrono::steady_clock;

namespace {

// A program found on PATH, or "".
std::string find_program(const char *name) {
  const char *path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return "";
}

// mode13 running in the background, its output in files.
struct live_run {
  pid_t pid = -1;
  std::string dir, trace, frames, err;
  int status = -1;

  live_run(const std::vector<std::string> &args, const std::vector<std::string> &env) {
    dir = make_temp_dir();
    trace = dir + "/trace";
    frames = dir + "/frames";
    err = dir + "/stderr";
    std::string out = dir + "/stdout";
    pid = fork();
    if (pid == 0) {
      int in = open("/dev/null", O_RDONLY);
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      for (const auto &v : env) putenv(strdup(v.c_str()));
      std::vector<std::string> all = {MODE13_BINARY, "--trace", trace, "--frames", frames};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char *> argv;
      for (auto &a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(MODE13_BINARY, argv.data());
      _exit(127);
    }
  }
  ~live_run() {
    if (pid > 0 && status < 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  std::vector<std::string> trace_lines() const {
    std::ifstream f(trace);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);)
      if (!f.eof()) lines.push_back(l);  // a line still being written has no newline yet
    return lines;
  }
  bool exited(void) {
    if (status >= 0) return true;
    int st;
    if (waitpid(pid, &st, WNOHANG) != pid) return false;
    status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    return true;
  }
  // Waits for the end; false if it has not ended by the deadline.
  bool wait_exit(std::chrono::milliseconds limit) {
    auto end = test_clock::now() + limit;
    while (!exited()) {
      if (test_clock::now() > end) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
  // Waits until the trace has a line starting with prefix; false if the run ended or time ran out first.
  bool wait_line(const std::string &prefix, std::chrono::milliseconds limit = 30000ms) {
    auto end = test_clock::now() + limit;
    for (;;) {
      for (const auto &l : trace_lines())
        if (l.compare(0, prefix.size(), prefix) == 0) return true;
      if (exited() || test_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
  }
  std::string stderr_text() const {
    std::ifstream f(err);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
};

std::string frame_path(const live_run &run, size_t n) {
  char name[32];
  std::snprintf(name, sizeof name, "/%05zu.png", n);
  return run.frames + name;
}

#ifdef MODE13_HAVE_X11

// An X server of the test's own, on a display number it picks itself.
struct xvfb {
  pid_t pid = -1;
  std::string display;
  Display *dpy = nullptr;

  explicit xvfb(const std::string &program) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid = fork();
    if (pid == 0) {
      close(fds[0]);
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1);
      dup2(quiet, 2);
      std::string fd = std::to_string(fds[1]);
      execl(program.c_str(), program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
            "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    pollfd p = {fds[0], POLLIN, 0};
    while (poll(&p, 1, 20000) == 1) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) return;
    display = ":" + number;
    dpy = XOpenDisplay(display.c_str());
  }
  ~xvfb() {
    if (dpy) XCloseDisplay(dpy);
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  std::string env(void) const { return "DISPLAY=" + display; }
  // The server goes away under its clients (this test's own connection is closed first).
  void stop(void) {
    if (dpy) XCloseDisplay(dpy);
    dpy = nullptr;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
  }

  Window find(Window w, const char *name) {
    XTextProperty text;
    if (XGetWMName(dpy, w, &text) && text.value) {
      bool match = std::strcmp(reinterpret_cast<char *>(text.value), name) == 0;
      XFree(text.value);
      XWindowAttributes a;
      if (match && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (XQueryTree(dpy, w, &root, &parent, &children, &n)) {
      for (unsigned i = 0; i < n && !found; i++) found = find(children[i], name);
      if (children) XFree(children);
    }
    return found;
  }
  // The show's window, mapped; 0 if there is none.
  Window show_window(void) { return find(DefaultRootWindow(dpy), "mode13"); }
};

struct geometry {
  int x, y, w, h;
};

geometry window_geometry(Display *dpy, Window w) {
  XWindowAttributes a;
  XGetWindowAttributes(dpy, w, &a);
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
  return {x, y, a.width, a.height};
}

// The largest rectangle of the shape aw:ah inside the window, centred.
geometry picture_rect(const geometry &win, int aw, int ah) {
  geometry r;
  if (int64_t(win.w) * ah > int64_t(win.h) * aw) {
    r.h = win.h;
    r.w = int(std::lround(double(win.h) * aw / ah));
  } else {
    r.w = win.w;
    r.h = int(std::lround(double(win.w) * ah / aw));
  }
  r.x = win.x + (win.w - r.w) / 2;
  r.y = win.y + (win.h - r.h) / 2;
  return r;
}

struct screen_shot {
  XImage *image = nullptr;
  explicit screen_shot(Display *dpy) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &a);
    image = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  }
  ~screen_shot() {
    if (image) XDestroyImage(image);
  }
  // 0xRRGGBB at (x, y) of the screen.
  uint32_t at(int x, int y) const {
    unsigned long p = XGetPixel(image, x, y);
    auto channel = [p](unsigned long mask) {
      int shift = 0;
      while (mask && !(mask & 1)) {
        mask >>= 1;
        shift++;
      }
      return uint32_t((p >> shift) & mask);
    };
    return channel(image->red_mask) << 16 | channel(image->green_mask) << 8 | channel(image->blue_mask);
  }
};

// Source pixels whose centre on the screen is not the colour of their palette entry; the first few in *where.
int wrong_centres(const screen_shot &shot, const geometry &rect, const png_frame &frame, std::string *where) {
  int wrong = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      int sx = rect.x + int(std::floor((x + 0.5) * rect.w / 320)), sy = rect.y + int(std::floor((y + 0.5) * rect.h / 200));
      const uint8_t *c = frame.palette[frame.indices[y * 320 + x]];
      uint32_t want = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
      uint32_t got = shot.at(sx, sy);
      if (got != want && wrong++ < 3) {
        char line[128];
        std::snprintf(line, sizeof line, " (%d,%d): %06x, not %06x;", x, y, got, want);
        *where += line;
      }
    }
  return wrong;
}

// The bars beside or above the picture are black (sampled along the middle of each).
bool bars_black(const screen_shot &shot, const geometry &win, const geometry &rect) {
  for (int y = win.y; y < win.y + win.h; y += 7) {
    if (rect.x - win.x > 1 && shot.at((win.x + rect.x) / 2, y) != 0) return false;
    if (win.x + win.w - rect.x - rect.w > 1 && shot.at((rect.x + rect.w + win.x + win.w) / 2, y) != 0) return false;
  }
  for (int x = win.x; x < win.x + win.w; x += 7) {
    if (rect.y - win.y > 1 && shot.at(x, (win.y + rect.y) / 2) != 0) return false;
    if (win.y + win.h - rect.y - rect.h > 1 && shot.at(x, (rect.y + rect.h + win.y + win.h) / 2) != 0) return false;
  }
  return true;
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string program = find_program("Xvfb");
    if (program.empty()) GTEST_SKIP() << "Xvfb is not installed";
    server = std::make_unique<xvfb>(program);
    ASSERT_TRUE(server->dpy) << "Xvfb did not start";
    data = make_temp_dir();
    write_test_pictures(data);
    write_test_module(data);
  }
  std::unique_ptr<xvfb> server;
  std::string data;
};

struct look_case {
  const char *label;
  std::vector<std::string> args, env;
  int aw, ah;
};

void PrintTo(const look_case &c, std::ostream *os) { *os << c.label; }

class WindowLook : public WindowTest, public testing::WithParamInterface<look_case> {};

// During a picture hold the screen shows the picture at its shape, each pixel's centre in its palette colour
// with each 6-bit value v as (v << 2) | (v >> 4); after a resize, letterboxed in black.
TEST_P(WindowLook, PictureHoldShowsEveryPixelInItsColourAtTheMonitorsShape) {
  const look_case &c = GetParam();
  std::vector<std::string> args = {"--data", data};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::vector<std::string> env = c.env;
  env.push_back(server->env());
  live_run run(args, env);

  struct step {
    const char *picture;
    size_t frame;
    int resize_w, resize_h;  // before the hold is looked at; 0: as it is
  };
  // untitled.tga holds for 2000 ms, nut.tga for 1000 ms: room to look before the next frame.
  // Trace lines 285 and 782: each after the scenes before it.
  const step steps[] = {{"picture untitled.tga", 285, 0, 0}, {"picture nut.tga", 782, 1000, 560}};
  for (const step &s : steps) {
    SCOPED_TRACE(s.picture);
    ASSERT_TRUE(run.wait_line(s.picture)) << run.stderr_text();
    Window w = server->show_window();
    ASSERT_NE(w, 0u) << "no window named mode13";
    if (s.resize_w) {
      XResizeWindow(server->dpy, w, s.resize_w, s.resize_h);
      XSync(server->dpy, False);
    }
    std::this_thread::sleep_for(300ms);  // the window thread draws within a few ms of the frame
    geometry win = window_geometry(server->dpy, w);
    if (s.resize_w) {
      ASSERT_EQ(win.w, s.resize_w);
      ASSERT_EQ(win.h, s.resize_h);
    } else {
      // 1280x960, or 1280x800 for square pixels, where the desktop holds it (this one is 1280x1024).
      ASSERT_EQ(win.w, 1280);
      ASSERT_EQ(win.h, 1280 * c.ah / c.aw);
    }
    screen_shot shot(server->dpy);
    ASSERT_TRUE(shot.image);
    ASSERT_EQ(run.trace_lines().size(), s.frame + 1) << "the hold was over before the screen was read";
    png_frame frame;
    ASSERT_TRUE(read_frame(frame_path(run, s.frame), &frame));
    for (auto &entry : frame.palette)
      for (uint8_t v : entry) ASSERT_EQ(v, uint8_t((v >> 2) << 2 | v >> 6)) << "not a widened 6-bit value";
    geometry rect = picture_rect(win, c.aw, c.ah);
    std::string where;
    EXPECT_EQ(wrong_centres(shot, rect, frame, &where), 0) << where;
    EXPECT_TRUE(bars_black(shot, win, rect));
  }
  ASSERT_TRUE(run.wait_exit(20000ms));
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Scalings, WindowLook,
    testing::Values(look_case{"sharp", {}, {}, 4, 3}, look_case{"square", {"--aspect", "square"}, {}, 320, 200},
                    look_case{"nearest", {"--scaling", "nearest"}, {}, 4, 3},
                    // The GPU path (two textures), here on Mesa's software OpenGL and on SDL's own renderer.
                    look_case{"textures_opengl", {}, {"SDL_RENDER_DRIVER=opengl"}, 4, 3},
                    look_case{"textures_software", {}, {"SDL_RENDER_DRIVER=software"}, 4, 3}),
    [](const testing::TestParamInfo<look_case> &i) { return std::string(i.param.label); });

enum leave_way { CLOSE_BUTTON, DESTROYED, SERVER_GONE, SIGNALLED };

struct leave_case {
  const char *label;
  leave_way way;
  int signal;
  int status;
};

void PrintTo(const leave_case &c, std::ostream *os) { *os << c.label; }

class WindowLeave : public WindowTest, public testing::WithParamInterface<leave_case> {};

// The viewer leaves mid-show: at once, cleanly, with the status that says how.
TEST_P(WindowLeave, EndsAtOnceAndCleanly) {
  const leave_case &c = GetParam();
  live_run run({"--data", data}, {server->env()});
  ASSERT_TRUE(run.wait_line("picture pressent.tga")) << run.stderr_text();
  std::this_thread::sleep_for(200ms);
  Window w = server->show_window();
  ASSERT_NE(w, 0u);
  auto start = test_clock::now();
  if (c.way == SIGNALLED) {
    kill(run.pid, c.signal);
  } else if (c.way == DESTROYED) {
    XDestroyWindow(server->dpy, w);  // as `xdotool windowclose` does
    XFlush(server->dpy);
  } else if (c.way == SERVER_GONE) {
    server->stop();
  } else {
    // What a window manager sends when the close button is pressed.
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(server->dpy, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(server->dpy, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(server->dpy, w, False, NoEventMask, &e);
    XFlush(server->dpy);
  }
  // The show has more than 4 s to go: ending well before that is ending at once (the time is printed).
  ASSERT_TRUE(run.wait_exit(3000ms)) << "still running";
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(test_clock::now() - start).count();
  std::printf("%s: ended %lld ms after\n", c.label, static_cast<long long>(took));
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.stderr_text(), "");
  if (server->dpy) {
    EXPECT_EQ(server->show_window(), 0u) << "the window is still there";
  }
  EXPECT_LT(run.trace_lines().size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowLeave,
                         testing::Values(leave_case{"close_button", CLOSE_BUTTON, 0, 0},
                                         leave_case{"destroyed_by_another_client", DESTROYED, 0, 0},
                                         leave_case{"x_server_gone", SERVER_GONE, 0, 0},
                                         leave_case{"sigint", SIGNALLED, SIGINT, 130},
                                         leave_case{"sigterm", SIGNALLED, SIGTERM, 143}),
                         [](const testing::TestParamInfo<leave_case> &i) { return std::string(i.param.label); });

// During a scene the screen shows the frame the trace says is shown. Scenes last 250 ms a frame at --fps 4,
// so the screen is read between two frames; the run is ended once it is checked.
TEST_F(WindowTest, SceneFrameOnScreenIsTheTracesFrame) {
  live_run run({"--data", data, "--fps", "4"}, {server->env()});
  auto is_scene = [](const std::string &l) { return l.compare(0, 8, "picture ") != 0; };
  for (;;) {
    std::vector<std::string> lines = run.trace_lines();
    if (!lines.empty() && is_scene(lines.back())) break;
    if (run.exited()) GTEST_SKIP() << "this show has no scenes yet";
    std::this_thread::sleep_for(2ms);
  }
  bool checked = false;
  for (int attempt = 0; attempt < 10 && !checked; attempt++) {
    std::this_thread::sleep_for(100ms);
    std::vector<std::string> before = run.trace_lines();
    Window w = server->show_window();
    ASSERT_NE(w, 0u);
    geometry win = window_geometry(server->dpy, w);
    screen_shot shot(server->dpy);
    std::vector<std::string> after = run.trace_lines();
    if (before.size() != after.size() || !is_scene(after.back())) continue;  // a frame came meanwhile
    SCOPED_TRACE(after.back());
    png_frame frame;
    ASSERT_TRUE(read_frame(frame_path(run, after.size() - 1), &frame));
    std::string where;
    EXPECT_EQ(wrong_centres(shot, picture_rect(win, 4, 3), frame, &where), 0) << where;
    checked = true;
  }
  EXPECT_TRUE(checked) << "never caught a frame on its own";
  kill(run.pid, SIGTERM);
  ASSERT_TRUE(run.wait_exit(3000ms));
  EXPECT_EQ(run.status, 143);
}

#endif  // MODE13_HAVE_X11

struct choice_case {
  const char *label;
  std::vector<std::string> args, env;
  std::string err;  // what standard error holds (a prefix)
};

void PrintTo(const choice_case &c, std::ostream *os) { *os << c.label; }

class DisplayChoice : public testing::TestWithParam<choice_case> {};

// Without a window the show still plays, unseen, on the real clock, and one line says why.
TEST_P(DisplayChoice, UnseenShowSaysWhyInOneLine) {
  const choice_case &c = GetParam();
  std::string data = make_temp_dir();
  write_test_pictures(data);
  write_test_module(data);
  std::string trace = data + "/trace";
  std::vector<std::string> args = {"--data", data, "--trace", trace};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::vector<std::string> env = {"WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  env.insert(env.end(), c.env.begin(), c.env.end());
  run_result r = run_mode13(args, "", env);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.compare(0, c.err.size(), c.err), 0) << r.err;
  EXPECT_LE(lines_of(r.err).size(), 1u) << r.err;
  std::vector<uint8_t> bytes = read_file(trace);
  std::vector<std::string> lines = lines_of(std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(lines.size(), 984u);
  // The real clock: the last picture comes 4 s of holds and 980 frames at 70 fps after the first.
  double first = std::atof(lines.front().substr(lines.front().rfind(' ')).c_str());
  double last = std::atof(lines.back().substr(lines.back().rfind(' ')).c_str());
  EXPECT_GE(last - first, 4000.0 + 980 * 1000.0 / 70 - 10);
}

INSTANTIATE_TEST_SUITE_P(
    Unseen, DisplayChoice,
    testing::Values(
        choice_case{"auto_without_window_system", {}, {"DISPLAY="},
                    "mode13: no window system and no terminal here: the show plays unseen, on the real clock\n"},
        choice_case{"window_that_cannot_open", {"--display", "window"}, {"DISPLAY=:7919", "SDL_VIDEODRIVER=x11"},
                    "mode13: cannot open a window ("},
        choice_case{"none_is_silent", {"--display", "none"}, {"DISPLAY=:7919"}, ""}),
    [](const testing::TestParamInfo<choice_case> &i) { return std::string(i.param.label); });

TEST(DisplayOptions, BadValuesAreBadUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {"--display", "tv"}, {"--display"}, {"--aspect", "16:9"}, {"--scaling", "blurry"}, {"--fullscreen=yes"},
      {"--headless", "--display", "tv"}};
  for (const auto &args : cases) {
    run_result r = run_mode13(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.compare(0, 8, "mode13: "), 0) << r.err;
  }
}

TEST(DisplayOptions, HelpListsThem) {
  run_result r = run_mode13({"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char *o : {"--display", "--fullscreen", "--aspect", "--scaling", "F11", "Alt+Enter"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
}

}  // namespace
