// The window, as a viewer sees it: under an X server of the test's own (Xvfb), read back from the screen.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testkit.h"

#ifdef MODE13_HAVE_X11
#include "x11_window.h"
#endif

using namespace std::chrono_literals;
using test_clock = std::chrono::steady_clock;

namespace {

// mode13 (in a window of the test's X server, unless told otherwise) tracing each frame and, unless told not
// to, writing it as a PNG of its own.
struct traced_run {
  std::string dir = make_temp_dir();
  std::string frames = dir + "/frames";
  live_run run;

  traced_run(const std::vector<std::string> &args, const std::vector<std::string> &env, bool pngs = true)
      : run(traced(args, pngs), env) {}
  std::vector<std::string> traced(const std::vector<std::string> &args, bool pngs) const {
    std::vector<std::string> all = {"--trace", dir + "/trace"};
    if (pngs) all.insert(all.end(), {"--frames", frames});
    all.insert(all.end(), args.begin(), args.end());
    return all;
  }
  std::string frame_path(size_t n) const {
    char name[32];
    std::snprintf(name, sizeof name, "/%05zu.png", n);
    return frames + name;
  }
  // The frame of trace line n, once its PNG is whole: it is written just after its trace line.
  bool wait_frame(size_t n, png_frame *frame) {
    static const uint8_t iend[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
    return wait_until(
        [&] {
          std::vector<uint8_t> bytes = read_file(frame_path(n));
          return bytes.size() > 12 && std::equal(iend, iend + 12, bytes.end() - 12) && read_frame(frame_path(n), frame);
        },
        5000ms);
  }
};

#ifdef MODE13_HAVE_X11

// The test's own X server, and this test's connection to it.
struct xvfb {
  xvfb_server server;
  Display *dpy = nullptr;

  xvfb() {
    if (!server.display().empty()) dpy = XOpenDisplay(server.display().c_str());
  }
  ~xvfb() { stop(); }
  std::string env(void) const { return server.env(); }
  // The server goes away under its clients (this test's own connection is closed first).
  void stop(void) {
    if (dpy) XCloseDisplay(dpy);
    dpy = nullptr;
    server.stop();
  }

  // The show's window, mapped; 0 if there is none.
  Window show_window(void) { return find_shown_window(dpy, DefaultRootWindow(dpy), "mode13"); }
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
      int sx = rect.x + int(std::floor((x + 0.5) * rect.w / 320)),
          sy = rect.y + int(std::floor((y + 0.5) * rect.h / 200));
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
    if (!xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    server = std::make_unique<xvfb>();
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

// What a window manager sends when the close button is pressed.
void press_close_button(Display *dpy, Window w) {
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = long(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(dpy, w, False, NoEventMask, &e);
  XFlush(dpy);
}

class WindowLook : public WindowTest, public testing::WithParamInterface<look_case> {};

// During a picture hold the screen shows the picture at its shape, each pixel's centre in its palette colour
// with each 6-bit value v as (v << 2) | (v >> 4); after a resize, letterboxed in black. Unpaced, the scenes
// before the second hold pass as fast as they are drawn; the holds keep their length. Once both holds are looked
// at, the viewer closes the window.
TEST_P(WindowLook, PictureHoldShowsEveryPixelInItsColourAtTheMonitorsShape) {
  const look_case &c = GetParam();
  std::vector<std::string> args = {"--data", data, "--unpaced"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::vector<std::string> env = c.env;
  env.push_back(server->env());
  // The frames looked for come from a headless run of the same show, made first: a PNG of every frame would
  // hold the unpaced window up for half a second, and a reference made alongside may, on a busy machine,
  // still be writing a frame when the hold it is to be seen in is over. The traces' checksums show that they
  // are the frames shown.
  traced_run reference({"--headless", "--data", data}, {});
  ASSERT_EQ(reference.run.finish().status, 1);
  traced_run show(args, env, false);
  live_run &run = show.run;
  auto sums = [](const std::string &line) { return parse_trace_line(line).sums; };

  struct step {
    const char *picture;
    size_t frame;
    int resize_w, resize_h;  // before the hold is looked at; 0: as it is
  };
  // pressent.tga holds for 1000 ms, untitled.tga for 2000 ms: room to look before the next frame. Trace
  // lines 0 and 285: the first frame in the new window, and a picture after two scenes and a resize.
  const step steps[] = {{"picture pressent.tga", 0, 0, 0}, {"picture untitled.tga", 285, 1000, 560}};
  Window w = 0;
  for (const step &s : steps) {
    SCOPED_TRACE(s.picture);
    ASSERT_TRUE(run.wait_line(s.picture)) << run.err();
    w = server->show_window();
    ASSERT_NE(w, 0u) << "no window named mode13";
    if (s.resize_w) {
      XResizeWindow(server->dpy, w, s.resize_w, s.resize_h);
      XSync(server->dpy, False);
    }
    png_frame frame;
    ASSERT_TRUE(reference.wait_frame(s.frame, &frame));
    std::vector<std::string> shown = run.trace_lines(), made = reference.run.trace_lines();
    ASSERT_GT(shown.size(), s.frame);
    ASSERT_GT(made.size(), s.frame);
    ASSERT_EQ(sums(shown[s.frame]), sums(made[s.frame])) << shown[s.frame] << " is not " << made[s.frame];
    for (auto &entry : frame.palette)
      for (uint8_t v : entry) ASSERT_EQ(v, uint8_t((v >> 2) << 2 | v >> 6)) << "not a widened 6-bit value";
    // 1280x960, or 1280x800 for square pixels, where the desktop holds it (this one is 1280x1024).
    const int want_w = s.resize_w ? s.resize_w : 1280, want_h = s.resize_w ? s.resize_h : 1280 * c.ah / c.aw;
    // The window thread draws within a few ms of the frame and of the resize: the screen is read until it
    // shows the picture, which it must while the hold lasts.
    geometry win = {}, rect = {};
    bool shot_taken = false, black = false;
    int read_in_hold = 0, wrong = -1;
    std::string where;
    wait_until(
        [&] {
          geometry now = window_geometry(server->dpy, w);
          screen_shot shot(server->dpy);
          shot_taken = shot.image != nullptr;
          if (!shot_taken || run.trace_lines().size() != s.frame + 1) return true;  // or the hold is over
          read_in_hold++;
          win = now;
          rect = picture_rect(win, c.aw, c.ah);
          where.clear();
          wrong = wrong_centres(shot, rect, frame, &where);
          black = bars_black(shot, win, rect);
          return win.w == want_w && win.h == want_h && wrong == 0 && black;
        },
        5000ms, 10ms);
    ASSERT_TRUE(shot_taken);
    ASSERT_GT(read_in_hold, 0) << "the hold was over before the screen was read";
    ASSERT_EQ(win.w, want_w);
    ASSERT_EQ(win.h, want_h);
    EXPECT_EQ(wrong, 0) << where;
    EXPECT_TRUE(black);
  }
  press_close_button(server->dpy, w);
  ASSERT_TRUE(run.wait_exit(3000ms)) << "still running after the window was closed";
  EXPECT_EQ(run.status(), 0);
  EXPECT_EQ(run.err(), "");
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
  traced_run show({"--data", data}, {server->env()});
  live_run &run = show.run;
  ASSERT_TRUE(run.wait_line("picture pressent.tga")) << run.err();
  Window w = 0;
  ASSERT_TRUE(wait_until([&] { return (w = server->show_window()) != 0; }, 5000ms, 10ms)) << "no window";
  auto start = test_clock::now();
  if (c.way == SIGNALLED) {
    run.signal(c.signal);
  } else if (c.way == DESTROYED) {
    XDestroyWindow(server->dpy, w);  // as `xdotool windowclose` does
    XFlush(server->dpy);
  } else if (c.way == SERVER_GONE) {
    server->stop();
  } else {
    press_close_button(server->dpy, w);
  }
  size_t at_leaving = run.trace_lines().size();
  // A show that plays on after the viewer left has 13 s to go; one that ends at once takes tens of ms (the
  // time is printed), a few hundred on a machine whose every core is busy.
  ASSERT_TRUE(run.wait_exit(3000ms)) << "still running";
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(test_clock::now() - start).count();
  std::printf("%s: ended %lld ms after\n", c.label, static_cast<long long>(took));
  EXPECT_EQ(run.status(), c.status);
  EXPECT_FALSE(run.signalled()) << "killed by the signal, not ended by the show";
  EXPECT_EQ(run.err(), "");
  if (server->dpy) {
    EXPECT_EQ(server->show_window(), 0u) << "the window is still there";
  }
  EXPECT_LE(run.trace_lines().size(), at_leaving + 1) << "frames shown after the viewer left";
}

INSTANTIATE_TEST_SUITE_P(Ways, WindowLeave,
                         testing::Values(leave_case{"close_button", CLOSE_BUTTON, 0, 0},
                                         leave_case{"destroyed_by_another_client", DESTROYED, 0, 0},
                                         leave_case{"x_server_gone", SERVER_GONE, 0, 0},
                                         leave_case{"sigint", SIGNALLED, SIGINT, 130},
                                         leave_case{"sigterm", SIGNALLED, SIGTERM, 143}),
                         [](const testing::TestParamInfo<leave_case> &i) { return std::string(i.param.label); });

// During a scene the screen shows the frame the trace says is shown. Scenes last 250 ms a frame at --fps 4:
// the screen is read from a frame's trace line on until it shows that frame, which it must before the next
// one comes; the run is ended once it is checked.
TEST_F(WindowTest, SceneFrameOnScreenIsTheTracesFrame) {
  traced_run show({"--data", data, "--fps", "4"}, {server->env()});
  live_run &run = show.run;
  auto is_scene = [](const std::string &l) { return l.compare(0, 8, "picture ") != 0; };
  ASSERT_TRUE(wait_until(
      [&] {
        std::vector<std::string> lines = run.trace_lines();
        return (!lines.empty() && is_scene(lines.back())) || run.exited();
      },
      30000ms));
  if (run.exited()) GTEST_SKIP() << "this show has no scenes yet";
  int compared = 0, wrong = 0;
  std::string where;
  // On a busy machine the window may draw a frame late, or the test read the screen late; a window that never
  // shows the traced frame is wrong at every one of ten.
  bool checked = false;
  for (int attempt = 0; attempt < 10 && !checked; attempt++) {
    size_t seen = run.trace_lines().size();
    ASSERT_TRUE(wait_until([&] { return run.trace_lines().size() > seen; }, 5000ms)) << "no next frame";
    std::vector<std::string> lines = run.trace_lines();
    if (!is_scene(lines.back())) continue;
    SCOPED_TRACE(lines.back());
    png_frame frame;
    ASSERT_TRUE(show.wait_frame(lines.size() - 1, &frame));
    Window w = server->show_window();
    ASSERT_NE(w, 0u);
    wait_until(
        [&] {
          size_t before = run.trace_lines().size();
          geometry win = window_geometry(server->dpy, w);
          screen_shot shot(server->dpy);
          if (before != lines.size() || run.trace_lines().size() != lines.size()) return true;  // next frame
          compared++;
          where.clear();
          wrong = wrong_centres(shot, picture_rect(win, 4, 3), frame, &where);
          return checked = wrong == 0;
        },
        5000ms, 10ms);
  }
  EXPECT_TRUE(checked) << "never caught a frame on the screen in its 250 ms; read " << compared
                       << " times, last " << wrong << " wrong:" << where;
  run.signal(SIGTERM);
  ASSERT_TRUE(run.wait_exit(3000ms));
  EXPECT_EQ(run.status(), 143);
  EXPECT_FALSE(run.signalled()) << "killed by the signal, not ended by the show";
}

// An X server without DRI (Xvfb is one) has no GPU behind its OpenGL: the window goes straight to its own
// scaling, without loading OpenGL to find that out. Named in SDL_RENDER_DRIVER, OpenGL is still taken.
TEST_F(WindowTest, NoOpenGLIsStartedWhereNoGPUCanBeReached) {
  for (bool named : {false, true}) {
    SCOPED_TRACE(named ? "SDL_RENDER_DRIVER=opengl" : "default");
    std::vector<std::string> env = {server->env()};
    if (named) env.push_back("SDL_RENDER_DRIVER=opengl");
    traced_run show({"--data", data}, env, false);
    ASSERT_TRUE(show.run.wait_line("picture ")) << show.run.err();
    std::string maps = read_text("/proc/" + std::to_string(show.run.pid()) + "/maps");
    ASSERT_FALSE(maps.empty());
    EXPECT_EQ(maps.find("libGLX") != std::string::npos, named);
  }  // each run is killed as it goes: how it ends is other tests' business (and slow with OpenGL under ASan)
}

struct first_key_case {
  const char *label;
  std::vector<std::string> env;
};

void PrintTo(const first_key_case &c, std::ostream *os) { *os << c.label; }

class FirstKey : public WindowTest, public testing::WithParamInterface<first_key_case> {};

// A key pressed the moment the window appears is the player's, whichever way the window draws. The test
// stands in for a window manager: the first window the show asks to map gets Escape (sent to it, as a
// keyboard sends it to the focused window) before it is mapped, so the key is there before the show can
// go on. An OpenGL renderer needs a window made for OpenGL: were it made anew after the first was shown,
// the key of the first would go with it, and the show would play to its end (status 1) unanswered.
TEST_P(FirstKey, PressedAsTheWindowAppearsEndsTheShow) {
  Display *dpy = server->dpy;
  Window root = DefaultRootWindow(dpy);
  XErrorHandler before = XSetErrorHandler(ignore_x_error);
  XSelectInput(dpy, root, SubstructureRedirectMask);
  XSync(dpy, False);
  std::vector<std::string> env = GetParam().env;
  env.push_back(server->env());
  traced_run show({"--data", data}, env, false);
  live_run &run = show.run;
  Window first = 0;
  auto press = [&](int type) {
    XEvent e = {};
    e.xkey.type = type;
    e.xkey.window = first;
    e.xkey.root = root;
    e.xkey.time = CurrentTime;
    e.xkey.x = e.xkey.y = e.xkey.x_root = e.xkey.y_root = 1;
    e.xkey.keycode = XKeysymToKeycode(dpy, XK_Escape);
    e.xkey.same_screen = True;
    XSendEvent(dpy, first, False, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
  };
  // Every window asked for is mapped, and configured as asked, until the show ends. Played to its end, the
  // show takes 18 s; answered, it ends at its first poll, before the first scene.
  auto end = test_clock::now() + 60s;
  while (!run.exited() && test_clock::now() < end) {
    while (XPending(dpy)) {
      XEvent e;
      XNextEvent(dpy, &e);
      if (e.type == MapRequest) {
        if (!first) {
          first = e.xmaprequest.window;
          press(KeyPress);
          press(KeyRelease);
        }
        XMapWindow(dpy, e.xmaprequest.window);
      } else if (e.type == ConfigureRequest) {
        const XConfigureRequestEvent &r = e.xconfigurerequest;
        XWindowChanges c = {r.x, r.y, r.width, r.height, r.border_width, r.above, r.detail};
        XConfigureWindow(dpy, r.window, unsigned(r.value_mask), &c);
      }
    }
    XFlush(dpy);
    std::this_thread::sleep_for(1ms);
  }
  XSetErrorHandler(before);
  ASSERT_NE(first, 0u) << "no window was mapped: " << run.err();
  ASSERT_TRUE(run.exited()) << "still running after 60 s";
  EXPECT_EQ(run.status(), 0) << "the key went unanswered";
  EXPECT_EQ(run.err(), "");
}

INSTANTIATE_TEST_SUITE_P(Presenters, FirstKey,
                         testing::Values(first_key_case{"own_scaling", {}},
                                         first_key_case{"opengl", {"SDL_RENDER_DRIVER=opengl"}}),
                         [](const testing::TestParamInfo<first_key_case> &i) { return std::string(i.param.label); });

#endif  // MODE13_HAVE_X11

struct choice_case {
  const char *label;
  std::vector<std::string> args, env;
  std::string err;  // what standard error holds (a prefix)
};

void PrintTo(const choice_case &c, std::ostream *os) { *os << c.label; }

class DisplayChoice : public testing::TestWithParam<choice_case> {};

// The time stamp that ends a trace line.
double stamp_of(const std::string &line) { return std::atof(line.substr(line.rfind(' ')).c_str()); }

// Without a window the show still plays, unseen, on the real clock, and one line says why. Once the first
// hold and the first scene have passed (at four times the usual pace), the show is ended and ends cleanly.
TEST_P(DisplayChoice, UnseenShowSaysWhyInOneLine) {
  const choice_case &c = GetParam();
  std::vector<std::string> args = {"--data", show_data_dir(), "--fps", "280", "--trace", make_temp_dir() + "/trace"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  std::vector<std::string> env = {"WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  env.insert(env.end(), c.env.begin(), c.env.end());
  live_run run(args, env);
  ASSERT_TRUE(run.wait_line("wave_plaid 0 ")) << run.err();
  run.signal(SIGTERM);
  ASSERT_TRUE(run.wait_exit(3000ms)) << "still running after SIGTERM";
  EXPECT_EQ(run.status(), 143);
  EXPECT_FALSE(run.signalled()) << "killed by the signal, not ended by the show";
  std::string err = run.err();
  EXPECT_EQ(err.compare(0, c.err.size(), c.err), 0) << err;
  EXPECT_LE(lines_of(err).size(), 1u) << err;
  std::vector<std::string> lines = run.trace_lines();
  ASSERT_GE(lines.size(), 86u);
  EXPECT_EQ(lines[0].rfind("picture pressent.tga ", 0), 0u) << lines[0];
  ASSERT_EQ(lines[85].rfind("wave_plaid 0 ", 0), 0u) << lines[85];
  // The real clock: wave_plaid's first frame comes the first picture's 1000 ms hold and grey_tunnel's 84
  // frames at 280 fps after the first picture.
  EXPECT_GE(stamp_of(lines[85]) - stamp_of(lines[0]), 1000.0 + 84 * 1000.0 / 280 - 10);
}

INSTANTIATE_TEST_SUITE_P(
    Unseen, DisplayChoice,
    testing::Values(
        choice_case{"auto_without_window_system",
                    {},
                    {"DISPLAY="},
                    "mode13: no window system and no terminal here: the show plays unseen, on the real clock\n"},
        choice_case{"window_that_cannot_open",
                    {"--display", "window"},
                    {"DISPLAY=:7919", "SDL_VIDEODRIVER=x11"},
                    "mode13: cannot open a window ("},
        choice_case{"none_is_silent", {"--display", "none"}, {"DISPLAY=:7919"}, ""}),
    [](const testing::TestParamInfo<choice_case> &i) { return std::string(i.param.label); });

TEST(DisplayOptions, BadValuesAreBadUsage) {
  const std::vector<std::vector<std::string>> cases = {{"--display", "tv"},  {"--display"},
                                                       {"--aspect", "16:9"}, {"--scaling", "blurry"},
                                                       {"--fullscreen=yes"}, {"--headless", "--display", "tv"}};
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
