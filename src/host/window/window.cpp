// The window's two sides. The show's thread makes no SDL call: its driver functions hand frames and
// requests over to the main thread through `hand`, so that a slow renderer or a vsync that blocks never
// holds the show's pace back, and the window is redrawn, moved and resized while the show computes. The
// main thread owns every SDL video call: it waits for events, frames and requests at once, and draws
// through one of the two presenters.
#include "window/window.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host_os.h"
#include "keys/keys.h"
#include "monotonic.h"
#include "options/options.h"
#include "overlay/overlay.h"
#include "player/commands.h"
#include "player/controller.h"
#include "player/parts.h"
#include "player/player.h"
#include "sys.h"
#include "terminal/term_keys.h"
#include "window/presenter.h"
#include "window/x11.h"

// ---- The hand-over between the show's thread and the main thread ----

enum window_stage { WINDOW_CLOSED, WINDOW_OPEN_ASKED, WINDOW_UP, WINDOW_FAILED, WINDOW_CLOSE_ASKED };

namespace {
struct hand_over {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t changed;  // on the monotonic clock
  // Three pictures go round: the slot the show's thread fills, the one the window shows, and the one it
  // last painted, so that none is ever copied on the window's side.
  window_picture pictures[3];
  window_picture *slot = &pictures[0];
  uint64_t frames = 0;  // handed over so far
  window_stage stage = WINDOW_CLOSED;
  bool parked = false;  // the main thread met a lost X server and stays where it is (see x11.cpp)
  char failure[256] = "";
  // Written when there is a frame or a request: the main thread waits on it and the window system's
  // connection at once, and so wakes only when there is something to do.
  int wake_fd = -1;
};
hand_over hand;
std::atomic<bool> viewer_left;  // the window was closed: the show ends at its next frame or wait
}  // namespace

static void wake_window(void) {
  if (hand.wake_fd >= 0) os_wake_set(hand.wake_fd);
}

// Closing the window is leaving the show, as Escape at the start is.
static void leave_if_closed(void) {
  if (viewer_left) sys_exit(0);
}

static bool window_open(void) {
  viewer_left = false;
  pthread_mutex_lock(&hand.lock);
  hand.stage = WINDOW_OPEN_ASKED;
  hand.failure[0] = '\0';
  pthread_cond_broadcast(&hand.changed);
  // The main thread starts SDL meanwhile, with standard error muted: nothing of the show's own is lost.
  while (hand.stage == WINDOW_OPEN_ASKED && !hand.parked) pthread_cond_wait(&hand.changed, &hand.lock);
  // A server lost while the window opened is a window lost: the show ends at its first frame.
  bool up = hand.stage == WINDOW_UP || hand.parked;
  pthread_mutex_unlock(&hand.lock);
  if (!up)
    std::fprintf(stderr, "mode13: cannot open a window (%s): the show plays unseen, on the real clock\n",
                 hand.failure[0] ? hand.failure : "no window system");
  return up;
}

static void window_close(void) {
  pthread_mutex_lock(&hand.lock);
  if (hand.stage == WINDOW_UP) hand.stage = WINDOW_CLOSE_ASKED;
  pthread_cond_broadcast(&hand.changed);
  pthread_mutex_unlock(&hand.lock);
  wake_window();
  pthread_mutex_lock(&hand.lock);
  while (hand.stage == WINDOW_CLOSE_ASKED && !hand.parked) pthread_cond_wait(&hand.changed, &hand.lock);
  pthread_mutex_unlock(&hand.lock);
}

static void window_present(const uint8_t *pixels, const uint8_t *dac) {
  leave_if_closed();
  pthread_mutex_lock(&hand.lock);
  std::memcpy(hand.slot->pixels, pixels, sizeof hand.slot->pixels);
  std::memcpy(hand.slot->dac, dac, sizeof hand.slot->dac);
  hand.frames++;
  pthread_mutex_unlock(&hand.lock);
  wake_window();
}

// The terminal the window was opened from takes the player's keys too, as it is put raw for them.
static void window_idle(void) {
  leave_if_closed();
  term_keys_read_typed();
}

const vid_driver vid_window_driver = {window_open, window_close, window_present, window_idle};

// ---- The main thread's window ----

constexpr double POINTER_HIDE_MS = 1000;
// The controller goes when the mouse has rested this long over the window (or left it), as players have it.
constexpr double CONTROLLER_HIDE_MS = 1500;
// A drag along the seek bar seeks as it goes, no oftener than this: each seek back runs the order again.
constexpr double DRAG_SEEK_MS = 60;

namespace {
struct window_state {
  SDL_Window *window = nullptr;
  const window_presenter *presenter = nullptr;
  window_picture *shown = nullptr;          // the picture on the screen
  const window_picture *painted = nullptr;  // the one the last draw drew, null when that was lost
  uint64_t drawn = 0;                       // hand.frames when the shown picture was taken
  overlay_state overlay;                    // what the player has to say over the picture, as last taken
  uint64_t overlay_version = 0;
  char title[400] = "mode13";
  bool pointer_shown = true;
  double pointer_moved_ms = 0;
  // Full screen made by the window itself, where no window manager does it: where it was before.
  bool own_full_screen = false;
  SDL_Rect before_full_screen = {};
  // The on-screen controller: shown while the mouse moves over the window, hidden when it rests or leaves.
  struct {
    bool shown = false;
    double moved_ms = 0;
    int x = -1, y = -1;   // the pointer, in output pixels within the window
    bool placed = false;  // x and y hold where the pointer is: it has moved over the window since it came
    bool dragging = false;
    double seeked_ms = 0;  // when the drag last seeked
    double seek_to = -1;   // the drag's next seek, not yet sent
  } bar;
};
window_state win;
}  // namespace

// SDL's own messages are not for the viewer.
static void silent_log(void *, int, SDL_LogPriority, const char *) {}

// While SDL starts, the OpenGL and window-system libraries it loads may write warnings of their own to
// standard error (a missing DRI driver, say): those are not for the viewer either.
static void mute_stderr(void) { os_mute_stderr(); }
static void unmute_stderr(void) { os_unmute_stderr(); }

static void on_left(void) { viewer_left = true; }

// The X server went away: the show's thread is told, and does not wait for this thread any more.
static void on_lost(void) {
  viewer_left = true;
  unmute_stderr();  // lost while the window opened: the show's own lines still go out
  pthread_mutex_lock(&hand.lock);
  hand.parked = true;
  pthread_cond_broadcast(&hand.changed);
  pthread_mutex_unlock(&hand.lock);
}

// 1280x960 (1280x800 for square pixels), made smaller, at the same shape, when the desktop cannot hold
// it with its title bar.
static void default_window_size(int *w, int *h) {
  *w = 1280;
  *h = host_opt.square_pixels ? 800 : 960;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  enum { TITLE_BAR = 48 };  // not yet known before the window exists: a generous guess
  int room_w = usable.w, room_h = usable.h > 2 * TITLE_BAR ? usable.h - TITLE_BAR : usable.h;
  if (*w <= room_w && *h <= room_h) return;
  double fit_w = double(room_w) / *w, fit_h = double(room_h) / *h;
  double scale = fit_w < fit_h ? fit_w : fit_h;
  *w = int(*w * scale);
  *h = int(*h * scale);
  if (*w < 320) *w = 320;
  if (*h < 200) *h = 200;
}

// Our own icon: the logo's board of cells, red on black, two pixels a cell, in the middle of a square.
static void set_icon(void) {
  int columns, rows;
  const int32_t *cells = player_icon(&columns, &rows);
  if (!cells || columns <= 0 || rows <= 0 || columns > 64) return;
  int cell = 64 / columns, side = columns * cell;
  SDL_Surface *icon = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_FillRect(icon, nullptr, 0xFF000000u);
  int top = (side - rows * cell) / 2;
  for (int j = 0; j < rows; j++)
    for (int i = 0; i < columns; i++) {
      if (!cells[j * columns + i]) continue;
      SDL_Rect r = {i * cell, top + j * cell, cell, cell};
      SDL_FillRect(icon, &r, 0xFFFF0000u);
    }
  SDL_SetWindowIcon(win.window, icon);
  SDL_FreeSurface(icon);
}

static void toggle_full_screen(void);

static bool window_up(void) {
  // The show's own signal handlers must stay in force.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_LogSetOutputFunction(silent_log, nullptr);
  // The CPU presenter's window surface goes straight to the window system, not through an OpenGL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  // Without a window system SDL settles for a driver that draws nowhere; that is no window, unless the user
  // named it.
  const char *driver = SDL_GetCurrentVideoDriver();
  const char *named = std::getenv("SDL_VIDEODRIVER");
  if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
      !(named && !std::strcmp(named, driver))) {
    SDL_SetError("no window system");
    return false;
  }
  int w, h;
  default_window_size(&w, &h);
  // Shown only once the presenter has it: an OpenGL renderer makes a window anew that was not made for
  // OpenGL, and SDL drops what came for the old one (a key pressed the moment it appeared). Started full
  // screen, it is made so once the window system is known (see toggle_full_screen), before it is shown too.
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN;
  win.window = SDL_CreateWindow("mode13", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
  if (!win.window) return false;
  SDL_SetWindowMinimumSize(win.window, 160, 100);
  set_icon();
  win.pointer_moved_ms = monotonic_ms();
  // Chosen once: the GPU's where it is a GPU, else the CPU's.
  win.presenter = &window_gpu_presenter;
  if (!win.presenter->start(win.window)) {
    win.presenter = &window_cpu_presenter;
    if (!win.presenter->start(win.window)) {
      win.presenter = nullptr;
      return false;
    }
  }
  x11_guard(win.window, on_left, on_lost);  // after the renderer, which may have made the window anew
  if (host_opt.fullscreen) toggle_full_screen();
  SDL_ShowWindow(win.window);
  return true;
}

static void window_down(void) {
  if (win.presenter) win.presenter->stop();
  if (win.window) SDL_DestroyWindow(win.window);
  x11_settle();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  win = {};
}

static bool is_full_screen(void) {
  return win.own_full_screen || (SDL_GetWindowFlags(win.window) & SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// Full screen and back. Where no window manager does it, the window does it itself: no border, the
// screen's place and size, and back to where it was.
static void toggle_full_screen(void) {
  bool full = is_full_screen();
  if (win.own_full_screen) {
    const SDL_Rect &r = win.before_full_screen;
    SDL_SetWindowBordered(win.window, SDL_TRUE);
    SDL_SetWindowSize(win.window, r.w, r.h);
    SDL_SetWindowPosition(win.window, r.x, r.y);
    win.own_full_screen = false;
  } else if (!full && !x11_full_screen_by_manager()) {
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(win.window), &screen) != 0) return;
    SDL_Rect &r = win.before_full_screen;
    SDL_GetWindowPosition(win.window, &r.x, &r.y);
    SDL_GetWindowSize(win.window, &r.w, &r.h);
    SDL_SetWindowBordered(win.window, SDL_FALSE);
    SDL_SetWindowPosition(win.window, screen.x, screen.y);
    SDL_SetWindowSize(win.window, screen.w, screen.h);
    win.own_full_screen = true;
  } else {
    SDL_SetWindowFullscreen(win.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
  win.pointer_shown = full;
  win.pointer_moved_ms = monotonic_ms();
}

// A key of the window by the key table's name: a printable key by its character (SDL's key codes for them
// are the characters), the others by the names browsers give them; Alt+Enter the one with a modifier.
// Null for a key the table does not name.
static const char *key_name(const SDL_Keysym &key, char *printable) {
  if (key.mod & (KMOD_CTRL | KMOD_GUI)) return nullptr;
  if (key.mod & KMOD_ALT) return key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER ? "Alt+Enter" : nullptr;
  switch (key.sym) {
    case SDLK_ESCAPE: return "Escape";
    case SDLK_RIGHT: return "ArrowRight";
    case SDLK_LEFT: return "ArrowLeft";
    case SDLK_UP: return "ArrowUp";
    case SDLK_DOWN: return "ArrowDown";
    case SDLK_PAGEDOWN: return "PageDown";
    case SDLK_PAGEUP: return "PageUp";
    case SDLK_HOME: return "Home";
    case SDLK_F1: return "F1";
    case SDLK_F11: return "F11";
    case SDLK_F12: return "F12";
    case SDLK_KP_9: return "9";
    case SDLK_KP_0: return "0";
    default: break;
  }
  if (key.sym < 32 || key.sym > 126) return nullptr;
  printable[0] = char(key.sym);
  printable[1] = '\0';
  return printable;
}

// The title says what the player is doing: "mode13 \u2014 paused", and for a while what a key did.
static void update_title(void) {
  // The word a pause is said with on the picture is the title's own already.
  const char *message = win.overlay.paused && !std::strcmp(win.overlay.message, "paused") ? "" : win.overlay.message;
  auto compose = [message](char *out, size_t size, const char *dash) {
    std::snprintf(out, size, "mode13%s%s%s%s", win.overlay.paused ? dash : "", win.overlay.paused ? "paused" : "",
                  message[0] ? dash : "", message);
  };
  char title[400], ascii[400];
  compose(title, sizeof title, " \u2014 ");
  if (std::strcmp(title, win.title) == 0) return;
  std::snprintf(win.title, sizeof win.title, "%s", title);
  // SDL sets a title that is not ASCII only where the C library's locale can convert it, and mode13 runs in
  // the "C" locale: on X11 SDL gets the ASCII title, and the window manager's UTF-8 name is set apart.
  compose(ascii, sizeof ascii, " - ");
  const bool x11 = x11_connection() >= 0;
  SDL_SetWindowTitle(win.window, x11 ? ascii : title);
  if (x11) x11_set_title(title);  // after SDL's, which sets the UTF-8 name too, to the ASCII title
}

// The pointer goes after a second without motion over the window, and comes back when it moves.
static void hide_idle_pointer(void) {
  if (win.pointer_shown && monotonic_ms() - win.pointer_moved_ms >= POINTER_HIDE_MS) {
    SDL_ShowCursor(SDL_DISABLE);
    win.pointer_shown = false;
  }
}

// ---- The controller, and what the mouse does ----

// Where the pointer at (x, y) in the window's points is in output pixels, and the picture's rectangle in
// them: the two differ on a screen that scales the window.
static void pointer_in_pixels(int x, int y, int *px, int *py) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(win.window, &ww, &wh);
  win.presenter->output_size(&ow, &oh);
  *px = ww > 0 && ow > 0 ? int(int64_t(x) * ow / ww) : x;
  *py = wh > 0 && oh > 0 ? int(int64_t(y) * oh / wh) : y;
}

static SDL_Rect picture_in_pixels(void) {
  int ow = 0, oh = 0;
  win.presenter->output_size(&ow, &oh);
  return window_picture_rect(ow, oh);
}

// What a click at the pointer does, with the controller as it is laid out over the picture now; along the
// seek bar (y at its line) for a drag, which keeps to the bar once begun, whatever the pointer's height.
static controller_hit hit_at_pointer(bool along_the_bar = false) {
  const show_parts &parts = player_parts();
  SDL_Rect r = picture_in_pixels();
  controller_layout l = controller_lay_out(r.w, r.h);
  controller_hit none;
  none.target = CONTROLLER_PICTURE;
  if (!win.bar.shown || r.w <= 0) return none;
  return controller_hit_test(l, parts, win.bar.x - r.x, along_the_bar ? l.seek_top : win.bar.y - r.y);
}

// The pointer's x in the picture while it is over the seek bar (or dragging along it), else -1.
static int pointer_over_seek_bar(void) {
  if (!win.bar.shown) return -1;
  SDL_Rect r = picture_in_pixels();
  if (win.bar.dragging) return std::clamp(win.bar.x - r.x, 0, std::max(0, r.w - 1));
  return hit_at_pointer().target == CONTROLLER_SEEK ? win.bar.x - r.x : -1;
}

static void show_bar(bool *redraw) {
  win.bar.moved_ms = monotonic_ms();
  if (!win.bar.shown) *redraw = true;
  win.bar.shown = true;
}

static void hide_bar(bool *redraw) {
  if (win.bar.shown) *redraw = true;
  win.bar.shown = false;
}

// The controller goes after CONTROLLER_HIDE_MS without motion, unless a drag holds it.
static void hide_idle_bar(bool *redraw) {
  if (win.bar.shown && !win.bar.dragging && monotonic_ms() - win.bar.moved_ms >= CONTROLLER_HIDE_MS) hide_bar(redraw);
}

static void drag_seek(double ms, bool now) {
  win.bar.seek_to = ms;
  if (!now && monotonic_ms() - win.bar.seeked_ms < DRAG_SEEK_MS) return;
  player_seek_to(win.bar.seek_to);
  win.bar.seeked_ms = monotonic_ms();
  win.bar.seek_to = -1;
}

// A press of the left button: on the seek bar a seek (and a drag begins), on the button a pause, elsewhere
// on the picture a pause too, and the second press of a double click full screen.
static void press(const SDL_MouseButtonEvent &b, bool *redraw) {
  pointer_in_pixels(b.x, b.y, &win.bar.x, &win.bar.y);
  controller_hit hit = hit_at_pointer();
  switch (hit.target) {
    case CONTROLLER_SEEK:
      win.bar.dragging = true;
      drag_seek(hit.ms, true);
      break;
    case CONTROLLER_PLAY:
      player_push(PLAYER_PAUSE);
      break;
    case CONTROLLER_BAR:
      break;
    case CONTROLLER_PICTURE:
      // Each press of a double click pauses or goes on, as on video sites: it ends as it was, full screen.
      player_push(PLAYER_PAUSE);
      if (b.clicks == 2) toggle_full_screen();
      break;
  }
  show_bar(redraw);
}

// The pointer at (x, y) in the window's points. A window that appears under a pointer at rest is told of it
// as a motion too: only a pointer that moves over the window shows the controller.
static void pointer_moved(int x, int y, bool *redraw) {
  int px, py;
  pointer_in_pixels(x, y, &px, &py);
  const bool moved = win.bar.placed && (px != win.bar.x || py != win.bar.y);
  win.bar.x = px;
  win.bar.y = py;
  win.bar.placed = true;
  if (!moved) return;
  show_bar(redraw);
  if (win.bar.dragging) drag_seek(hit_at_pointer(true).ms, false);
  *redraw = true;  // the knob, and the part named under the pointer
}

// Window controls here; the player's keys go to the show's thread, which acts on them.
static void handle_event(const SDL_Event &e, bool *redraw) {
  if (win.presenter->event(e)) *redraw = true;
  switch (e.type) {
    case SDL_QUIT:
      viewer_left = true;
      SDL_HideWindow(win.window);  // gone at once, even while the show is busy with its tables
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
        viewer_left = true;
        SDL_HideWindow(win.window);
      } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                 e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SHOWN) {
        *redraw = true;
      } else if (e.window.event == SDL_WINDOWEVENT_LEAVE && !win.bar.dragging) {
        hide_bar(redraw);
        win.bar.placed = false;
      }
      break;
    case SDL_KEYDOWN: {
      char printable[2];
      const char *name = key_name(e.key.keysym, printable);
      player_command command;
      if (!name || !key_command(name, KEYS_WINDOW, e.key.repeat != 0, &command)) break;
      // In full screen Escape leaves it first, as players have it; q still quits at once.
      if (command == PLAYER_FULL_SCREEN || (command == PLAYER_QUIT && !std::strcmp(name, "Escape") && is_full_screen()))
        toggle_full_screen();
      else
        player_push(command);
      break;
    }
    case SDL_MOUSEMOTION:
      win.pointer_moved_ms = monotonic_ms();
      if (!win.pointer_shown) {
        SDL_ShowCursor(SDL_ENABLE);
        win.pointer_shown = true;
      }
      pointer_moved(e.motion.x, e.motion.y, redraw);
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) press(e.button, redraw);
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.button == SDL_BUTTON_LEFT && win.bar.dragging) {
        win.bar.dragging = false;
        if (win.bar.seek_to >= 0) drag_seek(win.bar.seek_to, true);
      }
      break;
    case SDL_MOUSEWHEEL:
      // Up for on, as in mpv: a second a notch.
      if (e.wheel.y != 0) player_push(e.wheel.y > 0 ? PLAYER_SEEK_ON_1 : PLAYER_SEEK_BACK_1);
      show_bar(redraw);
      break;
    default:
      break;
  }
}

// An event is already read but not yet handled, where a wait on the connection would not see it: in SDL's
// queue (one that handling an event put there, after the mark that ends SDL_PollEvent's round), or in
// Xlib's.
static bool events_unhandled(void) { return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || x11_events_read(); }

// Until a frame or a request is handed over, the window system has something to say, or the pointer is due
// to go. No event is left unhandled by now (events_unhandled), so the connection shows any new one; without
// one to watch, events are looked at every few ms.
static void wait_for_work(void) {
  int timeout = x11_connection() >= 0 ? 250 : 4;  // a look now and then, whatever happens
  auto until = [&timeout](double left) { timeout = left <= 0 ? 0 : left < timeout ? int(left) + 1 : timeout; };
  if (win.pointer_shown) until(POINTER_HIDE_MS - (monotonic_ms() - win.pointer_moved_ms));
  if (win.bar.shown && !win.bar.dragging) until(CONTROLLER_HIDE_MS - (monotonic_ms() - win.bar.moved_ms));
  if (win.bar.seek_to >= 0) until(DRAG_SEEK_MS - (monotonic_ms() - win.bar.seeked_ms));
  os_wait_wake_or(hand.wake_fd, x11_connection(), timeout);
}

static bool same_but_time(const overlay_state &a, const overlay_state &b) {
  return a.help == b.help && a.paused == b.paused && a.muted == b.muted && !std::strcmp(a.info, b.info) &&
         !std::strcmp(a.message, b.message);
}

// One window, from the show's request to open it to its request to close it.
static void run_window(void) {
  const char *why = "";
  bool ok = sdl_load(&why);
  if (ok) {
    mute_stderr();
    ok = window_up();
    unmute_stderr();
    if (!ok) why = SDL_GetError();
  }
  pthread_mutex_lock(&hand.lock);
  hand.stage = ok ? WINDOW_UP : WINDOW_FAILED;
  if (!ok) std::snprintf(hand.failure, sizeof hand.failure, "%s", why);
  std::memset(hand.pictures, 0, sizeof hand.pictures);
  hand.slot = &hand.pictures[0];
  hand.frames = 0;
  pthread_cond_broadcast(&hand.changed);
  pthread_mutex_unlock(&hand.lock);
  if (!ok) {
    if (sdl_load(nullptr)) window_down();
    return;
  }
  win.shown = &hand.pictures[1];
  bool redraw = false;
  for (;;) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e, &redraw);
    pthread_mutex_lock(&hand.lock);
    bool quiet = hand.stage == WINDOW_UP && hand.frames == win.drawn && !redraw;
    pthread_mutex_unlock(&hand.lock);
    quiet = quiet && !events_unhandled();
    if (quiet) wait_for_work();
    pthread_mutex_lock(&hand.lock);
    const bool stop = hand.stage != WINDOW_UP;
    bool new_frame = hand.frames != win.drawn;
    if (new_frame) {
      // The slot becomes the one shown, and the show's thread fills the one neither shown nor painted next.
      win.shown = hand.slot;
      for (window_picture &p : hand.pictures)
        if (&p != win.shown && &p != win.painted) hand.slot = &p;
      win.drawn = hand.frames;
    }
    pthread_mutex_unlock(&hand.lock);
    if (stop) break;
    if (const overlay_state was = win.overlay; overlay_take(&win.overlay, &win.overlay_version)) {
      update_title();
      // The time moves on with every frame, and only the controller shows it: else the frame's own draw will do.
      if (win.bar.shown || !same_but_time(was, win.overlay)) redraw = true;
    }
    hide_idle_pointer();
    hide_idle_bar(&redraw);
    if (win.bar.seek_to >= 0) drag_seek(win.bar.seek_to, false);
    if (redraw) win.painted = nullptr;  // the overlay and the controller are part of what was painted
    if (new_frame || redraw) {
      window_overlay over;
      over.state = win.overlay;
      over.controller = win.bar.shown;
      over.view.shown_ms = win.overlay.shown_ms < 0 ? 0 : win.overlay.shown_ms;
      over.view.paused = win.overlay.paused;
      over.view.pointer_x = pointer_over_seek_bar();
      win.presenter->draw(win.shown, win.painted, over);
      win.painted = win.shown;
    }
    redraw = false;
  }
  window_down();
  // SDL frees its per-thread storage (the error text, its TLS slots) only for threads it made itself.
  SDL_TLSCleanup();
  pthread_mutex_lock(&hand.lock);
  hand.stage = WINDOW_CLOSED;
  pthread_cond_broadcast(&hand.changed);
  pthread_mutex_unlock(&hand.lock);
}

static int (*show_main)(void);

static void *show_thread(void *) { sys_exit(show_main()); }

void window_main(int (*show)(void)) {
  os_cond_init(&hand.changed);
  hand.wake_fd = os_wake_open();
  overlay_on_change(wake_window);
  show_main = show;
  // The show's thread keeps the signals this thread had; this one leaves them to it, which alone may end
  // the process. The show's thread may need more stack than a thread's default: it is the program's.
  pthread_attr_t thread_attr;
  pthread_attr_init(&thread_attr);
  pthread_attr_setstacksize(&thread_attr, 8u << 20);
  pthread_t thread;
  int rc = pthread_create(&thread, &thread_attr, show_thread, nullptr);
  pthread_attr_destroy(&thread_attr);
  if (rc != 0) sys_exit(show());  // no second thread to be had: the show here, and no window
  sys_leave_signals_to_show();
  // The process ends on the show's thread (sys_exit); this one serves each window asked for meanwhile.
  for (;;) {
    pthread_mutex_lock(&hand.lock);
    while (hand.stage != WINDOW_OPEN_ASKED) pthread_cond_wait(&hand.changed, &hand.lock);
    pthread_mutex_unlock(&hand.lock);
    run_window();
  }
}
