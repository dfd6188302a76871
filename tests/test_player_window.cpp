// The player's keys in a window, as a viewer presses them: under an X server of the test's own (Xvfb), keys
// sent with xdotool, the trace and the frames read back, the screen and the sound captured.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "layout/fit.h"
#include "player/controller.h"
#include "testkit.h"

#ifdef MODE13_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "x11_window.h"
#ifdef MODE13_HAVE_XFIXES
#include <X11/extensions/Xfixes.h>
#endif

using namespace std::chrono_literals;
using test_clock = std::chrono::steady_clock;

namespace {

// The headless run's trace of a data folder: every frame's checksums, and its time on the show's schedule.
const std::vector<trace_line> &headless(const std::string &data) {
  static std::map<std::string, std::vector<trace_line>> traces;
  auto &t = traces[data];
  if (t.empty()) {
    std::string path = make_temp_dir() + "/trace";
    run_result r = run_mode13({"--headless", "--data", data, "--trace", path});
    EXPECT_EQ(r.status, 1) << r.err;
    t = parse_trace(read_text(path));
  }
  return t;
}

// The headless line of a label.
const trace_line *headless_of(const std::string &data, const std::string &label) {
  for (const auto &l : headless(data))
    if (l.label == label) return &l;
  return nullptr;
}

// An X server of the test's own and the show's window on it.
class PlayerWindow : public ::testing::Test {
 protected:
  std::unique_ptr<xvfb_server> server;
  std::string display;
  Display *dpy = nullptr;
  std::string dir;
  std::unique_ptr<live_run> show;
  Window window = 0;

  void SetUp() override {
    if (!xvfb_server::installed()) GTEST_SKIP() << "Xvfb is not installed";
    if (!on_path("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    server = std::make_unique<xvfb_server>();
    display = server->display();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    dpy = XOpenDisplay(display.c_str());
    ASSERT_NE(dpy, nullptr);
    XSetErrorHandler(ignore_x_error);  // a window may go while it is looked at
    dir = make_temp_dir();
  }
  void TearDown() override {
    show.reset();
    if (dpy) XCloseDisplay(dpy);
    server.reset();
  }

  // Starts the show in a window, tracing into dir/trace, and waits for its window. Only a test that reads
  // the frames asks for them in dir/frames (--frames dir/frames among args): a PNG a frame is work and disk
  // traffic on the show's own thread, which keeps a live show's frames late on a busy machine.
  void start(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
             const std::string &data = show_data_dir()) {
    std::vector<std::string> all = {"--display", "window", "--data", data, "--trace", dir + "/trace"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<std::string> e = env;
    e.push_back("DISPLAY=" + display);
    show = std::make_unique<live_run>(all, e);
    // By the first frame the window is the one it stays (a renderer may make it anew as it starts).
    ASSERT_TRUE(wait_until([&] { return !show->trace_lines().empty() || show->exited(); }, 30000ms)) << show->err();
    ASSERT_TRUE(wait_until(
        [&] { return (window = find_shown_window(dpy, DefaultRootWindow(dpy), "mode13")) != 0 || show->exited(); },
        5000ms, 5ms))
        << show->err();
    ASSERT_NE(window, 0u) << show->err();
    run_result r =
        run_program({"xdotool", "windowfocus", "--sync", std::to_string(window)}, "", {"DISPLAY=" + display});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  // Presses keys (xdotool's names), one after another.
  void press(const std::vector<std::string> &keys) {
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "40"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    run_result r = run_program(argv, "", {"DISPLAY=" + display});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  std::vector<trace_line> lines(void) {
    std::vector<trace_line> t;
    for (const auto &l : show->trace_lines()) t.push_back(parse_trace_line(l));
    return t;
  }
  // Waits until the trace has n lines at least; false if the show ended or time ran out first.
  bool wait_lines(size_t n, std::chrono::milliseconds limit = 5000ms) {
    return wait_until([&] { return show->trace_lines().size() >= n || show->exited(); }, limit) &&
           show->trace_lines().size() >= n;
  }
  // The trace keeps its length for the whole span: nothing is shown meanwhile.
  bool stays_at(size_t n, std::chrono::milliseconds span) {
    auto end = test_clock::now() + span;
    while (test_clock::now() < end) {
      if (show->trace_lines().size() != n) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  std::string frame_path(size_t n) const {
    char name[32];
    std::snprintf(name, sizeof name, "/frames/%05zu.png", n);
    return dir + name;
  }
  // A window property's bytes (format 8) or 32-bit items (format 32).
  std::vector<unsigned long> property(const char *name, Atom type, std::string *text = nullptr) {
    Atom actual;
    int format;
    unsigned long n, after;
    unsigned char *data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(dpy, window, XInternAtom(dpy, name, False), 0, 1 << 20, False, type, &actual, &format, &n,
                           &after, &data) == Success &&
        data) {
      if (format == 8 && text) text->assign(reinterpret_cast<char *>(data), n);
      // Xlib hands 32-bit items over as longs, sign-extended.
      if (format == 32)
        for (unsigned long i = 0; i < n; i++)
          values.push_back(reinterpret_cast<unsigned long *>(data)[i] & 0xFFFFFFFFul);
      XFree(data);
    }
    return values;
  }
  std::string title(void) {
    std::string t;
    property("_NET_WM_NAME", XInternAtom(dpy, "UTF8_STRING", False), &t);
    return t;
  }
  // Waits for the title to say paused: from then on nothing more is shown, and the trace has the frame on
  // the screen as its last line.
  bool wait_paused(void) {
    return wait_until([&] { return title() == "mode13 \u2014 paused" || show->exited(); }, 5000ms) &&
           title() == "mode13 \u2014 paused";
  }
};

const double PERIOD = 1000.0 / 70;

// A scene's frames are due on one grid, a period apart from its first frame's due time; each is shown at
// its due time or, on a busy machine, later. The grid's origin, as near as the frames of lines [from, to)
// (frames k0, k0 + 1, ... of one scene) tell it: their least late one gives it, never earlier than it is.
double grid_origin(const std::vector<trace_line> &t, size_t from, size_t to, int k0) {
  double origin = INFINITY;
  for (size_t i = from; i < to; i++) origin = std::min(origin, t[i].ms - double(k0 + int(i - from)) * PERIOD);
  return origin;
}

// Frame k of the scene's number, as in "grey_tunnel 12"; -1 for a picture.
int frame_number(const trace_line &l) {
  size_t space = l.label.rfind(' ');
  return l.label.rfind("picture ", 0) == 0 ? -1 : std::atoi(l.label.c_str() + space + 1);
}

// The line of the scene's first frame at or before line i.
size_t scene_start(const std::vector<trace_line> &t, size_t i) {
  std::string scene = t[i].label.substr(0, t[i].label.rfind(' '));
  while (i > 0 && t[i - 1].label.rfind(scene + " ", 0) == 0) i--;
  return i;
}

class QuitKey : public PlayerWindow, public ::testing::WithParamInterface<const char *> {};

// Mid-show (the plaid's tenth frame traced), Escape or q ends the show as closing the window does: at once,
// status 0, nothing said.
TEST_P(QuitKey, EndsTheShowAtOnce) {
  start({});
  press({"Next", "Next"});  // on to the plaid, without waiting for the first picture and the grey tunnel
  ASSERT_TRUE(show->wait_line("wave_plaid 10 ")) << show->err();
  press({GetParam()});
  auto pressed = test_clock::now();
  ASSERT_TRUE(show->wait_exit(5000ms)) << "the key went unanswered";
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(test_clock::now() - pressed).count();
  // A quit that waits for the scene's end comes 2.7 s after the key; at once, it is a frame and the way out
  // (under 100 ms idle, a few hundred on a machine whose every core is busy).
  EXPECT_LE(took, 1000) << "ms from the key to the end";
  EXPECT_EQ(show->status(), 0);
  EXPECT_FALSE(show->signalled());
  EXPECT_EQ(show->err(), "");
  XWindowAttributes a;
  XSync(dpy, False);
  EXPECT_TRUE(!XGetWindowAttributes(dpy, window, &a) || a.map_state != IsViewable) << "the window is still there";
}

INSTANTIATE_TEST_SUITE_P(Keys, QuitKey, ::testing::Values("Escape", "q"));

// SDL's disk audio in the device's blocks of 512 frames: it writes one a callback, rendered or silent.
enum { BLOCK_FRAMES = 512 };
std::vector<std::vector<float>> blocks_of(const std::vector<float> &samples) {
  std::vector<std::vector<float>> blocks;
  for (size_t at = 0; at + 2 * BLOCK_FRAMES <= samples.size(); at += 2 * BLOCK_FRAMES)
    blocks.emplace_back(samples.begin() + std::ptrdiff_t(at), samples.begin() + std::ptrdiff_t(at + 2 * BLOCK_FRAMES));
  return blocks;
}
bool silent(const std::vector<float> &block) {
  return std::all_of(block.begin(), block.end(), [](float v) { return v == 0.0f; });
}

// Space twice, a second apart: the show clock stands still, the frame after is due one period after it
// goes on, and the sound is silent meanwhile, then goes on exactly where it stopped.
TEST_F(PlayerWindow, APauseStopsTheClockAndTheSoundTogether) {
  std::string audio = dir + "/audio.f32";
  start({}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
  ASSERT_TRUE(show->wait_line("grey_tunnel 20 ")) << show->err();
  press({"space"});
  ASSERT_TRUE(wait_paused()) << title();
  auto pause_began = test_clock::now();
  size_t paused_at = show->trace_lines().size();
  EXPECT_TRUE(stays_at(paused_at, 1000ms)) << "frames were shown during the pause";
  press({"space"});
  double pause_ms = std::chrono::duration<double, std::milli>(test_clock::now() - pause_began).count();
  ASSERT_TRUE(show->wait_line("wave_plaid 0 ")) << show->err();
  EXPECT_EQ(title(), "mode13");
  press({"q"});
  ASSERT_TRUE(show->wait_exit(5000ms));
  EXPECT_EQ(show->status(), 0);

  std::vector<trace_line> t = lines();
  ASSERT_GT(t.size(), paused_at);
  ASSERT_GE(paused_at, 10u);
  // The first frame after the pause is on the grid of the grey tunnel's frames before it: its show time is its
  // due time, or later by what the machine made it wait. A pause counted as show time puts it the pause's
  // 1000 ms late; a frame due at once on going on comes up to a period early, which no wait makes it.
  size_t first = scene_start(t, paused_at - 1);
  ASSERT_EQ(frame_number(t[first]), 0) << t[first].label;
  ASSERT_EQ(frame_number(t[paused_at]), int(paused_at - first)) << t[paused_at].label;
  double off_grid = t[paused_at].ms - double(paused_at - first) * PERIOD - grid_origin(t, first, paused_at, 0);
  EXPECT_GT(off_grid, -PERIOD / 2) << t[paused_at].label << ": due at once on going on";
  EXPECT_LT(off_grid, 500) << t[paused_at].label << ": the pause counted as show time";
  // The pacing script finds no frame a pause late (a pause counted as show time would make one a second late).
  if (on_path("python3")) {
    run_result p = run_program({"python3", std::string(MODE13_SOURCE_DIR) + "/scripts/pacing.py", dir + "/trace"});
    ASSERT_EQ(p.status, 0) << p.err;
    for (const auto &l : lines_of(p.out)) {
      std::istringstream s(l);
      std::string name;
      int frames;
      double median, worst;
      if (s >> name >> frames >> median >> worst && name == "grey_tunnel") {
        EXPECT_LT(worst, 500) << p.out;
      }
    }
  }
  // Leave out the silent blocks from the capture: what is left is libopenmpt's own render from the start,
  // sample for sample from where the card began it (a little way in, in step with the first picture), so
  // the music went on exactly where it stopped. (libopenmpt's rounding depends on how much it is asked for
  // at a time, by less than 1e-6; the same music 5 ms away differs by a tenth on average.) The pause is a
  // run of silent blocks as long as it lasted, over a second: sound that did not pause has none, sound that
  // did not go on with the picture a run longer than the pause (bounded at a quarter of a second over it).
  // SDL's disk audio writes a block each period, later on a busy machine: fewer, so half a second at least.
  std::vector<std::vector<float>> heard = blocks_of(read_floats(audio));
  size_t longest = 0, run = 0;
  bool sounded = false;
  std::vector<float> sound;
  for (const auto &b : heard) {
    if (!silent(b)) {
      sounded = true;
      run = 0;
      sound.insert(sound.end(), b.begin(), b.end());
    } else if (sounded) {
      longest = std::max(longest, ++run);
    }
  }
  const double block_ms = 1000.0 * double(BLOCK_FRAMES) / 44100;
  EXPECT_GE(longest, size_t(500 / block_ms)) << "no pause in the sound";
  EXPECT_LE(longest, size_t((pause_ms + 250) / block_ms)) << "silent for longer than the " << pause_ms << " ms pause";
  ASSERT_GT(sound.size(), 2 * 44100u) << "less than a second of sound";
  std::vector<float> reference = reference_render(read_file(show_data_dir() + "/piisi.s3m"), 44100 * 10);
  auto alike = [](float a, float b) { return std::fabs(a - b) <= 1e-5f; };
  size_t begun = 0;
  while (begun < 44100 &&
         !std::equal(sound.begin(), sound.begin() + 2 * BLOCK_FRAMES, reference.begin() + 2 * begun, alike))
    begun++;
  ASSERT_LT(begun, 44100u) << "the first block heard is nowhere in the song's first second";
  ASSERT_LE(2 * begun + sound.size(), reference.size());
  size_t same = 0;
  while (same < sound.size() && alike(sound[same], reference[2 * begun + same])) same++;
  EXPECT_EQ(same, sound.size()) << "the music goes elsewhere after " << same / 2 << " frames";
}

// Paused in a scene: . shows the next frames and , the one before, each exactly as in the trace of an
// unbroken run; Right and Left seek a second on and back, each to the frame an unbroken run shows then;
// Home starts again at the first picture. Nothing else is shown meanwhile.
TEST_F(PlayerWindow, StepsAndSeeksShowTheExactFrames) {
  const std::string data = show_data_dir();
  start({});
  press({"Next", "Next"});  // to wave_plaid, quickly
  ASSERT_TRUE(show->wait_line("wave_plaid 30 ")) << show->err();
  press({"space"});
  ASSERT_TRUE(wait_paused()) << title();
  std::vector<trace_line> t = lines();
  size_t n = t.size();
  int k = frame_number(t.back());
  ASSERT_EQ(t.back().label.rfind("wave_plaid ", 0), 0u) << t.back().label;
  size_t first = scene_start(t, n - 1);
  ASSERT_EQ(frame_number(t[first]), 0) << t[first].label;
  double origin = grid_origin(t, first, n, 0);

  // Three steps from the frame the pause holds: each the next frame, and no other.
  press({"period", "period", "period"});
  ASSERT_TRUE(wait_lines(n + 3));
  EXPECT_TRUE(stays_at(n + 3, 200ms));
  t = lines();
  for (int i = 1; i <= 3; i++) {
    const trace_line &l = t[n - 1 + size_t(i)];
    EXPECT_EQ(l.label, "wave_plaid " + std::to_string(k + i));
    ASSERT_NE(headless_of(data, l.label), nullptr);
    EXPECT_EQ(l.sums, headless_of(data, l.label)->sums) << l.label;
    // A step's show time is its frame's due time, exactly. Stamped with the paused frame's time, or shown
    // when a period passed, it is a period off the scene's grid; on it, the least late frame before the
    // pause puts it at most a few ms early.
    EXPECT_NEAR(l.ms - double(k + i) * PERIOD - origin, 0, PERIOD / 2) << l.label;
    if (i > 1) {
      EXPECT_NEAR(l.ms - t[n - 2 + size_t(i)].ms, PERIOD, 0.01) << l.label;
    }
  }
  press({"comma"});
  ASSERT_TRUE(wait_lines(n + 4));
  t = lines();
  EXPECT_EQ(t[n + 3].label, t[n + 1].label) << "the step back is not the frame before";
  EXPECT_EQ(t[n + 3].sums, t[n + 1].sums);

  // A second on from the frame on the screen: 70 frames at 70 fps, in the same scene.
  double held = t[n + 3].ms;
  int at = k + 2;
  press({"Right"});
  ASSERT_TRUE(wait_lines(n + 5));
  t = lines();
  EXPECT_EQ(t[n + 4].label, "wave_plaid " + std::to_string(at + 70));
  EXPECT_EQ(t[n + 4].sums, headless_of(data, t[n + 4].label)->sums);
  EXPECT_NEAR(t[n + 4].ms, held + 1000, 0.5);

  // A second back: the running order again from its start, on the show's own schedule (that of the headless
  // trace), to the frame it shows at that time.
  press({"Left"});
  ASSERT_TRUE(wait_lines(n + 6));
  t = lines();
  double target = t[n + 4].ms - 1000;
  const trace_line *want = nullptr;
  for (const auto &l : headless(data))
    if (l.ms <= target + 1e-6) want = &l;
  ASSERT_NE(want, nullptr);
  EXPECT_EQ(t[n + 5].label, want->label);
  EXPECT_EQ(t[n + 5].sums, want->sums);
  EXPECT_NEAR(t[n + 5].ms, target, 0.5);

  press({"Home"});
  ASSERT_TRUE(wait_lines(n + 7));
  t = lines();
  EXPECT_EQ(t[n + 6].label, "picture pressent.tga");
  EXPECT_EQ(t[n + 6].sums, headless(data)[0].sums);
  EXPECT_TRUE(stays_at(n + 7, 200ms)) << "still paused";
  press({"q"});
  ASSERT_TRUE(show->wait_exit(5000ms));
  EXPECT_EQ(show->status(), 0);
  EXPECT_EQ(show->err(), "");
}

// --loop: the running order again and again from its first picture, each run exactly the first; here with a
// first picture that cannot be read, so that each run shows what its buffer held at the start: zeros. PgDn,
// paused, takes each run to its last picture a part at a time (unpaused, a part that ends as a key comes
// would make one key too many), and the scenes run at twice their pace. q ends it all with status 0 (no
// --frames here, which would make it 4 for a show whose data was broken).
TEST_F(PlayerWindow, LoopPlaysTheRunningOrderAgainExactly) {
  std::string data = make_temp_dir();
  write_test_pictures(data);
  write_test_module(data);
  std::filesystem::remove(data + "/pressent.tga");
  start({"--loop", "--fps", "140"}, {}, data);
  const std::vector<trace_line> &once = headless(data);
  auto shown = [&](const char *label) {
    int n = 0;
    for (const auto &l : lines()) n += l.label == label;
    return n;
  };
  auto runs_begun = [&] { return shown("picture pressent.tga"); };
  for (int run = 1; run <= 2; run++) {
    SCOPED_TRACE("run " + std::to_string(run));
    ASSERT_TRUE(wait_until([&] { return runs_begun() == run; }, 10000ms)) << show->err();
    // The run's first line, however far the run has gone since.
    const std::vector<trace_line> so_far = lines();
    size_t first = 0;
    for (int seen = 0; first < so_far.size(); first++)
      if (so_far[first].label == "picture pressent.tga" && ++seen == run) break;
    ASSERT_TRUE(wait_lines(first + 30));  // the picture and grey_tunnel's first frames, unbroken
    std::vector<trace_line> t = lines();
    for (size_t i = 0; i < 30; i++) {
      EXPECT_EQ(t[first + i].label, once[i].label);
      EXPECT_EQ(t[first + i].sums, once[i].sums) << t[first + i].label;
    }
    press({"space"});
    ASSERT_TRUE(wait_paused()) << title();
    for (int part = 0; part < 10; part++) {
      const std::vector<trace_line> now = lines();
      if (now.back().label == "picture griits.tga") break;
      size_t n = now.size();
      press({"Next"});
      ASSERT_TRUE(wait_lines(n + 1)) << show->err();
    }
    ASSERT_EQ(lines().back().label, "picture griits.tga");
    press({"space"});  // its hold, and the next run
  }
  ASSERT_TRUE(wait_until([&] { return runs_begun() == 3; }, 10000ms));
  press({"q"});
  ASSERT_TRUE(show->wait_exit(5000ms));
  EXPECT_EQ(show->status(), 0);
}

// s saves the frame on the screen as the very PNG --frames wrote for it, and the title says so (or why it
// could not); the figures (i) lie over the picture on the screen, and in no PNG or trace line.
TEST_F(PlayerWindow, AScreenshotIsTheFramesPngAndTheOverlayIsOnlyOnTheScreen) {
  const std::string shots = dir + "/shots";
  start({"--screenshot-dir", shots, "--frames", dir + "/frames"});
  press({"Next", "Next", "Next"});
  ASSERT_TRUE(show->wait_line("picture untitled.tga")) << show->err();  // held for 2 s
  size_t line = show->trace_lines().size() - 1;
  press({"i", "s"});
  const std::string shot = shots + "/mode13-picture-untitled.png";
  ASSERT_TRUE(wait_until([&] { return title() == "mode13 \u2014 saved mode13-picture-untitled.png"; }, 5000ms))
      << title();
  ASSERT_EQ(show->trace_lines().size(), line + 1) << "the hold ended before the screenshot";
  EXPECT_EQ(read_file(shot), read_file(frame_path(line))) << "not the --frames PNG of that frame";
  EXPECT_EQ(lines()[line].sums, headless_of(show_data_dir(), "picture untitled.tga")->sums);

  // On the screen the figures cover the picture's bottom left, and the rest is the frame.
  png_frame frame;
  ASSERT_TRUE(read_frame(frame_path(line), &frame));
  XWindowAttributes a;
  XGetWindowAttributes(dpy, window, &a);
  int wx, wy;
  Window child;
  XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &wx, &wy, &child);
  XImage *image = XGetImage(dpy, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  auto screen_at = [&](int x, int y) { return uint32_t(XGetPixel(image, x, y) & 0xFFFFFF); };
  // Source pixel (sx, sy): its colour in the frame, and on the screen at its centre (the picture fills the
  // window, 4:3 in 4:3).
  auto frame_at = [&](int sx, int sy) {
    const uint8_t *c = frame.palette[frame.indices[size_t(sy * 320 + sx)]];
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  };
  auto centre_at = [&](int sx, int sy) {
    return screen_at(int((sx + 0.5) * a.width / 320), int((sy + 0.5) * a.height / 200));
  };
  int covered = 0, clear = 0, samples = 0;
  for (int sx = 1; sx < 100; sx += 3) {
    samples++;
    covered += centre_at(sx, 199) != frame_at(sx, 199);
    clear += centre_at(sx, 50) == frame_at(sx, 50);
  }
  XDestroyImage(image);
  EXPECT_GT(covered, samples / 2) << "no figures over the picture";
  EXPECT_GT(clear, samples * 9 / 10) << "the picture is not the frame away from the figures";

  // The window's icon is our own: a square, with the logo's red in it.
  std::vector<unsigned long> icon = property("_NET_WM_ICON", XA_CARDINAL);
  ASSERT_GE(icon.size(), 2u) << "no icon";
  EXPECT_EQ(icon[0], icon[1]);
  EXPECT_NE(std::find(icon.begin() + 2, icon.end(), 0xFFFF0000ul), icon.end());

  // One that cannot be saved says why.
  std::filesystem::remove_all(shots);
  write_file(shots, {});
  press({"s"});
  ASSERT_TRUE(wait_until(
      [&] {
        std::string t = title();
        return t.rfind("mode13 \u2014 cannot save mode13-", 0) == 0 && t.find(": Not a directory") != std::string::npos;
      },
      5000ms))
      << title();

  press({"q"});
  ASSERT_TRUE(show->wait_exit(5000ms));
  EXPECT_EQ(show->status(), 0);
}

// F11 makes the window full screen and back, with the picture laid out for the size the window really has:
// under a window manager that does it, and on a bare X server, where the window does it itself (there the
// picture was once laid out for the screen in a window that kept its size, cropped and off-centre), and
// started so with --fullscreen too.
struct full_screen_case {
  const char *manager;  // "bare" or "openbox"
  bool started_full;    // --fullscreen
};
void PrintTo(const full_screen_case &c, std::ostream *os) { *os << c.manager << (c.started_full ? " --fullscreen" : ""); }
class FullScreen : public PlayerWindow, public ::testing::WithParamInterface<full_screen_case> {};

TEST_P(FullScreen, FillsTheScreenAndComesBack) {
  std::unique_ptr<live_run> manager;
  if (std::string(GetParam().manager) == "openbox") {
    if (!on_path("openbox")) GTEST_SKIP() << "openbox is not installed";
    manager.reset(new live_run(live_run::program({"openbox"}, {"DISPLAY=" + display})));
    Atom supported = XInternAtom(dpy, "_NET_SUPPORTED", False);
    ASSERT_TRUE(wait_until(
        [&] {
          Atom type;
          int format;
          unsigned long n = 0, after;
          unsigned char *data = nullptr;
          XGetWindowProperty(dpy, DefaultRootWindow(dpy), supported, 0, 1, False, XA_ATOM, &type, &format, &n,
                             &after, &data);
          if (data) XFree(data);
          return n > 0;
        },
        10000ms))
        << "openbox did not start";
  }
  std::vector<std::string> args = {"--frames", dir + "/frames"};
  if (GetParam().started_full) args.push_back("--fullscreen");
  start(args);
  ASSERT_TRUE(show->wait_line("picture untitled.tga", 15000ms)) << show->err();  // held for 2 s
  press({"space"});
  ASSERT_TRUE(wait_paused()) << title();
  const size_t line = show->trace_lines().size() - 1;
  png_frame frame;
  ASSERT_TRUE(read_frame(frame_path(line), &frame));
  auto frame_at = [&](int sx, int sy) {
    const uint8_t *c = frame.palette[frame.indices[size_t(sy * 320 + sx)]];
    return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
  };
  XWindowAttributes root;
  XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &root);
  // The window is w x h, and shows the frame in the largest 4:3 rectangle of it, centred, black around it.
  auto shows_the_frame = [&](int w, int h) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, window, &a) || a.width != w || a.height != h) return false;
    // Read from the screen, where the window is: what of it is on the screen (a window manager may put it
    // a border's width over the edge).
    int wx, wy;
    Window child;
    XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), 0, 0, &wx, &wy, &child);
    const int x0 = std::max(0, -wx), y0 = std::max(0, -wy);
    const int x1 = std::min(w, root.width - wx), y1 = std::min(h, root.height - wy);
    if (x1 - x0 < w * 9 / 10 || y1 - y0 < h * 9 / 10) return false;
    XImage *image = XGetImage(dpy, DefaultRootWindow(dpy), wx + x0, wy + y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!image) return false;
    // The window's pixel (x, y), or none (-1) off the screen.
    auto at = [&](int x, int y) -> long {
      if (x < x0 || x >= x1 || y < y0 || y >= y1) return -1;
      return long(XGetPixel(image, x - x0, y - y0) & 0xFFFFFF);
    };
    const int pw = std::min(w, h * 4 / 3), ph = pw * 3 / 4, px = (w - pw) / 2, py = (h - ph) / 2;
    int same = 0, samples = 0;
    for (int sy = 5; sy < 200; sy += 19)
      for (int sx = 3; sx < 320; sx += 29) {
        long p = at(px + int((sx + 0.5) * pw / 320), py + int((sy + 0.5) * ph / 200));
        if (p < 0) continue;
        samples++;
        same += uint32_t(p) == frame_at(sx, sy);
      }
    bool bars_black = true;
    for (int x = 0; x < w; x += 7)
      for (int y : {0, h - 1})
        if (py > 0 && at(x, y) > 0) bars_black = false;
    XDestroyImage(image);
    return same > samples * 9 / 10 && bars_black;
  };
  // The window's own size: 1280x960 on this screen, which holds it with a title bar.
  const int window_w = 1280, window_h = 960;
  auto full = [&] { return wait_until([&] { return shows_the_frame(root.width, root.height); }, 3000ms); };
  auto windowed = [&] { return wait_until([&] { return shows_the_frame(window_w, window_h); }, 3000ms); };
  if (GetParam().started_full) {
    ASSERT_TRUE(full()) << "--fullscreen: not the screen's size, or the picture not laid out for it";
    press({"F11"});
    EXPECT_TRUE(windowed()) << "not a window after F11";
    press({"F11"});
    EXPECT_TRUE(full()) << "not full screen again";
  } else {
    ASSERT_TRUE(windowed()) << "before F11";
    press({"F11"});
    EXPECT_TRUE(full()) << "full screen: not the screen's size, or the picture not laid out for it";
    press({"F11"});
    EXPECT_TRUE(windowed()) << "not back to the window";
    press({"f"});  // as on the page
    EXPECT_TRUE(full()) << "f: not full screen";
  }
  // In full screen Escape leaves it, as players have it, and the show goes on; in a window it quits.
  press({"Escape"});
  EXPECT_TRUE(windowed()) << "Escape did not leave full screen";
  EXPECT_FALSE(show->wait_exit(300ms)) << "Escape in full screen quit";
  EXPECT_EQ(show->trace_lines().size(), line + 1) << "the pause did not hold";
  press({"q"});
  ASSERT_TRUE(show->wait_exit(3000ms));
  EXPECT_EQ(show->status(), 0);
}

INSTANTIATE_TEST_SUITE_P(Managers, FullScreen,
                         ::testing::Values(full_screen_case{"bare", false}, full_screen_case{"openbox", false},
                                           full_screen_case{"bare", true}, full_screen_case{"openbox", true}),
                         [](const ::testing::TestParamInfo<full_screen_case> &i) {
                           return std::string(i.param.manager) + (i.param.started_full ? "_started_full" : "");
                         });

// The controller: the mouse moving over the picture shows it along the picture's bottom edge, over the
// picture and in no frame; at rest it goes; a click on its seek bar 80 % of the way across shows the frame
// an unbroken run shows at 80 % of the show, exactly.
TEST_F(PlayerWindow, TheMouseShowsTheControllerAndItsSeekBarSeeksExactly) {
  start({});
  press({"Next"});  // the grey tunnel
  ASSERT_TRUE(show->wait_line("grey_tunnel 5 ")) << show->err();
  press({"space"});
  ASSERT_TRUE(wait_paused()) << title();
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(dpy, window, &a));
  const fit_rect pic = fit_aspect(a.width, a.height, MONITOR_ASPECT_W, MONITOR_ASPECT_H);
  const controller_layout bar = controller_lay_out(pic.w, pic.h);
  // The window's rows from..to as they are on the screen now.
  auto rows = [&](int from, int to) {
    std::vector<uint32_t> px;
    XImage *image = XGetImage(dpy, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return px;
    for (int y = from; y < to; y++)
      for (int x = 0; x < a.width; x++) px.push_back(uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return px;
  };
  const int strip_top = pic.y + bar.seek_top, strip_bottom = pic.y + pic.h;
  auto strip = [&] { return rows(strip_top, strip_bottom); };
  auto above = [&] { return rows(pic.y, pic.y + pic.h / 2); };
  auto move_to = [&](int x, int y) {
    return run_program({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(pic.x + x),
                        std::to_string(pic.y + y)},
                       "", {"DISPLAY=" + display})
               .status == 0;
  };
  const std::vector<uint32_t> at_rest = strip(), picture = above();
  ASSERT_FALSE(at_rest.empty());
  // Two motions: the first may only tell the window where a pointer that came into it is.
  ASSERT_TRUE(move_to(pic.w / 3, pic.h / 3));
  ASSERT_TRUE(move_to(pic.w / 3 + 20, pic.h / 3 + 20));
  ASSERT_TRUE(wait_until([&] { return strip() != at_rest; }, 3000ms)) << "no controller on motion";
  EXPECT_EQ(above(), picture) << "the controller is not only along the bottom edge";
  // Hidden 1.5 s after the last motion; 5 s bounds a controller that never hides.
  ASSERT_TRUE(wait_until([&] { return strip() == at_rest; }, 5000ms)) << "the controller stays at rest";

  // On the seek bar, 80 % of the way across: the frame of 15.2 s, rotozoom 4 (a few pixels past its mark).
  const std::string wanted = headless_of(show_data_dir(), "rotozoom 4")->sums;
  const size_t n = show->trace_lines().size();
  const int seek_y = (bar.seek_top + bar.seek_bottom) / 2;
  ASSERT_TRUE(move_to(pic.w * 4 / 5 - 10, seek_y));
  ASSERT_TRUE(move_to(pic.w * 4 / 5, seek_y));
  ASSERT_TRUE(wait_until([&] { return strip() != at_rest; }, 3000ms)) << "no controller on motion";
  ASSERT_EQ(run_program({"xdotool", "click", "1"}, "", {"DISPLAY=" + display}).status, 0);
  ASSERT_TRUE(wait_lines(n + 1)) << show->err();
  EXPECT_TRUE(stays_at(n + 1, 300ms)) << "a seek while paused showed more than its frame";
  trace_line landed = lines()[n];
  EXPECT_EQ(landed.label, "rotozoom 4") << show->err();
  EXPECT_EQ(landed.sums, wanted);
  EXPECT_EQ(title(), "mode13 \u2014 paused \u2014 0:15.2 / 0:19.0 rotozoom") << "where it landed is not said";
  press({"q"});
  ASSERT_TRUE(show->wait_exit(5000ms));
  EXPECT_EQ(show->status(), 0);
}

#ifdef MODE13_HAVE_XFIXES
// The pointer over the window: shown when it moves, gone after a second without motion.
TEST_F(PlayerWindow, ThePointerHidesAfterASecondWithoutMotion) {
  start({});
  auto pointer_seen = [&] {
    XFixesCursorImage *c = XFixesGetCursorImage(dpy);
    if (!c) return false;
    bool seen = false;
    for (int i = 0; i < c->width * c->height; i++) seen = seen || (c->pixels[i] >> 24) != 0;
    XFree(c);
    return seen;
  };
  for (int x : {600, 620}) {
    SCOPED_TRACE(x);
    // Taken before the motion, however late the test sees it: a pointer hidden after its second cannot go
    // sooner than this plus 1000 ms, one hidden at once or at the next frame goes within a few.
    auto before_motion = test_clock::now();
    ASSERT_EQ(run_program({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x), "400"}, "",
                          {"DISPLAY=" + display})
                  .status,
              0);
    ASSERT_TRUE(wait_until(pointer_seen, 5000ms)) << "not shown on motion";
    ASSERT_TRUE(wait_until([&] { return !pointer_seen(); }, 5000ms)) << "not hidden";
    EXPECT_GE(test_clock::now() - before_motion, 1000ms) << "hidden before a second";
  }
  press({"q"});
  ASSERT_TRUE(show->wait_exit(5000ms));
}
#endif

}  // namespace

#endif  // MODE13_HAVE_X11
