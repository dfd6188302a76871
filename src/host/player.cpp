#include "player.h"

#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clock.h"
#include "frame.h"
#include "keyboard.h"
#include "monotonic.h"
#include "options.h"
#include "overlay.h"
#include "restart.h"
#include "screenshot.h"
#include "snd_devices.h"
#include "sound.h"
#include "sys.h"
#include "vga.h"

// ---- Commands, from any thread to the show's ----

enum { QUEUE_SIZE = 64 };
struct queued_command {
  player_command command;
  double ms;  // PLAYER_SEEK_TO's show time
};
static pthread_mutex_t queue_lock = PTHREAD_MUTEX_INITIALIZER;
static queued_command queued[QUEUE_SIZE];
static int queue_first, queue_count;

static void push(player_command command, double ms) {
  pthread_mutex_lock(&queue_lock);
  if (queue_count < QUEUE_SIZE) queued[(queue_first + queue_count++) % QUEUE_SIZE] = {command, ms};
  pthread_mutex_unlock(&queue_lock);
}

void player_push(player_command command) { push(command, 0); }

void player_seek_to(double ms) { push(PLAYER_SEEK_TO, ms); }

static bool take(queued_command *command) {
  pthread_mutex_lock(&queue_lock);
  bool any = queue_count > 0;
  if (any) {
    *command = queued[queue_first];
    queue_first = (queue_first + 1) % QUEUE_SIZE;
    queue_count--;
  }
  pthread_mutex_unlock(&queue_lock);
  return any;
}

// ---- The player's state: the show's thread's alone ----

static const vid_driver *display;
static double show_length_ms;
static const int32_t *icon_cells;
static int icon_columns, icon_rows;

// Every frame of the running order since its start, by number: what a step back or a previous part needs.
struct order_entry {
  std::string name;
  int k;
  double due_ms;
};
static std::vector<order_entry> order;

// The frame on the screen, for the screenshot and the figures (its number is the machine's: see on_screen).
static std::string shown_name;
static int shown_k;
static double shown_ms;
static bool shown_any;
static uint8_t shown_pixels[VGA_PIXELS], shown_dac[VGA_DAC_BYTES];

static bool paused;           // the viewer paused
static bool held;             // the clock and the sound stand still for the pause: what the viewer is told
static bool hold_at_present;  // paused while a finished frame waited for its time: held once it is shown
static bool in_frame;         // the frame listeners are being told of the frame just shown
static bool skip_pending;     // a skip runs (or comes after a restart): its end moves the music
static bool restart_pending;  // a restart was asked for
static bool music_behind;     // the show time moved while held: the music follows when it goes on

// Where the running order is to be taken to after a restart.
struct restart_target {
  enum { NONE, NUMBER, TIME } kind = NONE;
  long number = 0;
  double ms = 0;
};
static restart_target after_restart;
static long skip_from;    // the frame shown when a skip began
static long stop_number;  // the frame a skip after a restart ends at

static int volume = 100;
static bool muted;
static bool figures_on, help_on;
static std::string message;
static double message_until;

// Shown frames of the last second: when (the real clock), and how late against their due time.
struct recent_frame {
  double at_ms, late_ms;
};
static std::vector<recent_frame> recent;

void player_set_icon(const int32_t *cells, int columns, int rows) {
  icon_cells = cells;
  icon_columns = columns;
  icon_rows = rows;
}

const int32_t *player_icon(int *columns, int *rows) {
  *columns = icon_columns;
  *rows = icon_rows;
  return icon_cells;
}

// ---- What the displays show over the picture ----

static void figures(char *out, size_t size) {
  double now = monotonic_ms();
  int rate = 0;
  double late = 0;
  for (const recent_frame &f : recent)
    if (now - f.at_ms <= 1000) {
      rate++;
      late = std::max(late, f.late_ms);
    }
  char label[96];
  if (!shown_any)
    std::snprintf(label, sizeof label, "-");
  else if (shown_k == FRAME_PICTURE)
    std::snprintf(label, sizeof label, "picture %s", shown_name.c_str());
  else
    std::snprintf(label, sizeof label, "%s %d", shown_name.c_str(), shown_k);
  char sound[32];
  if (muted)
    std::snprintf(sound, sizeof sound, "sound off");
  else
    std::snprintf(sound, sizeof sound, "volume %d %%", volume);
  std::snprintf(out, size, "%s | %.2f of %.2f s | %d fps, %.1f ms late | %s%s", label, std::max(0.0, shown_ms) / 1000.0,
                show_length_ms / 1000.0, rate, late, sound, held ? " | paused" : "");
}

static void publish(void) {
  overlay_state s;
  if (figures_on) figures(s.info, sizeof s.info);
  if (!message.empty() && monotonic_ms() < message_until)
    std::snprintf(s.message, sizeof s.message, "%s", message.c_str());
  s.help = help_on;
  // Paused once nothing more is shown: a frame computed ahead may still come first (see pause_show).
  s.paused = held;
  s.muted = muted;
  s.shown_ms = shown_any ? shown_ms : -1;
  overlay_publish(s);
}

constexpr double MESSAGE_MS = 2000;

static void say(const std::string &text) {
  message = text;
  message_until = monotonic_ms() + MESSAGE_MS;
  publish();
}

// ---- Pause, skips and restarts ----

// The sound stands still with the clock, and while a skip or restart computes its way to the new time.
static void update_sound_hold(void) { sound_hold(held || skip_pending || restart_pending); }

static void hold_now(void) {
  hold_at_present = false;
  if (held) return;
  clock_hold(true);
  held = true;
  update_sound_hold();
}

static void pause_show(void) {
  if (paused) return;
  paused = true;
  // A frame computed ahead is shown first, at its time, so that after the pause the next one is due one
  // period after it goes on, as it would have been.
  if (in_frame || !vid_frame_is_waiting())
    hold_now();
  else
    hold_at_present = true;
}

static void go_on(void) {
  paused = false;
  hold_at_present = false;
  if (!held) return;
  held = false;
  if (music_behind && !skip_pending && !restart_pending) {
    sound_follow_show(clock_show_ms());  // from the time of the frame on the screen
    music_behind = false;
  }
  update_sound_hold();
  clock_hold(false);
}

// A skip has ended with the frame of show time ms on the screen: the music goes there too.
static bool settle_skip(double ms) {
  if (!skip_pending || frame_skipping()) return false;
  skip_pending = false;
  if (held) {
    music_behind = true;
  } else {
    sound_follow_show(ms);
    music_behind = false;
  }
  update_sound_hold();
  return true;
}

static bool stop_after_shown(long number, const char *, int) { return number > skip_from; }
static bool stop_at_part(long number, const char *, int k) { return number > skip_from && k <= 0; }
static bool stop_at_number(long number, const char *, int) { return number >= stop_number; }

// The number of the frame on the screen in this run of the order (-1 before its first): the machine's,
// already while the display presents it.
static long on_screen(void) { return frame_shown_number(); }

static void skip_on(double until_ms, frame_skip_stop stop) {
  if (restart_pending || frame_skipping()) return;  // what is under way decides where the show goes
  skip_from = on_screen();
  skip_pending = true;
  update_sound_hold();
  frame_skip(until_ms, stop);
}

static void restart_at(const restart_target &target) {
  if (restart_pending) return;
  after_restart = target;
  restart_pending = true;
  update_sound_hold();
  restart_soon();
}

static void restart_at_number(long number) {
  restart_target t;
  t.kind = restart_target::NUMBER;
  t.number = number < 0 ? 0 : number;
  restart_at(t);
}

// Forward the frames between are computed and passed over; back, the running order starts again.
static void seek_to(double target) {
  if (target > clock_show_ms()) {
    skip_on(target, nullptr);
    return;
  }
  restart_target t;
  t.kind = restart_target::TIME;
  t.ms = target < 0 ? 0 : target;
  restart_at(t);
}

static void seek(double seconds) { seek_to(clock_show_ms() + seconds * 1000.0); }

// The first frame of the picture or scene frame n belongs to.
static long part_start(long n) {
  while (n > 0 && order[size_t(n)].k > 0) n--;
  return n;
}

static void apply_volume(void) { snd_card_set_gain(muted ? 0.0f : float(volume) / 100.0f); }

static void say_volume(void) {
  char text[64];
  std::snprintf(text, sizeof text, muted ? "sound off (volume %d %%)" : "volume %d %%", volume);
  say(text);
}

static void act(const queued_command &q) {
  player_command c = q.command;
  switch (c) {
    case PLAYER_QUIT:
      sys_exit(0);
    case PLAYER_PAUSE:
      if (paused)
        go_on();
      else
        pause_show();
      break;
    case PLAYER_STEP_ON:
      pause_show();
      skip_on(INFINITY, stop_after_shown);
      break;
    case PLAYER_STEP_BACK:
      pause_show();
      if (on_screen() > 0) restart_at_number(on_screen() - 1);
      break;
    case PLAYER_SEEK_ON_1:
      seek(1);
      break;
    case PLAYER_SEEK_BACK_1:
      seek(-1);
      break;
    case PLAYER_SEEK_ON_5:
      seek(5);
      break;
    case PLAYER_SEEK_BACK_5:
      seek(-5);
      break;
    case PLAYER_NEXT_PART:
      skip_on(INFINITY, stop_at_part);
      break;
    case PLAYER_PREVIOUS_PART:
      if (on_screen() >= 0 && size_t(on_screen()) < order.size()) {
        long p = part_start(on_screen());
        restart_at_number(p > 0 ? part_start(p - 1) : 0);
      }
      break;
    case PLAYER_HOME:
      restart_at_number(0);
      break;
    case PLAYER_MUTE:
      muted = !muted;
      apply_volume();
      say_volume();
      break;
    case PLAYER_VOLUME_DOWN:
    case PLAYER_VOLUME_UP:
      volume = std::clamp(volume + (c == PLAYER_VOLUME_UP ? 10 : -10), 0, 100);
      apply_volume();
      say_volume();
      break;
    case PLAYER_SCREENSHOT:
      if (!shown_any)
        say("no frame to save yet");
      else
        say(screenshot_save(host_opt.screenshot_dir, shown_name.c_str(), shown_k, shown_pixels, shown_dac));
      break;
    case PLAYER_FIGURES:
      figures_on = !figures_on;
      break;
    case PLAYER_HELP:
      help_on = !help_on;
      break;
    case PLAYER_SEEK_TO:
      seek_to(q.ms);
      break;
  }
  publish();
}

static void take_commands(void) {
  // A key after a skip or restart acts from where that lands: it waits in the queue until then.
  queued_command c;
  while (!frame_skipping() && !restart_pending && take(&c)) act(c);
  if (!message.empty() && monotonic_ms() >= message_until) {
    message.clear();
    publish();
  }
}

// ---- The show's frames, as the machine tells them ----

static void on_schedule(long number, const char *name, int k, double due_ms) {
  if (number == long(order.size())) order.push_back({name, k, due_ms});
}

static void on_frame(const char *, const uint8_t *pixels, const uint8_t *dac, double ms) {
  long shown = on_screen();
  shown_any = true;
  double due = ms;
  if (shown >= 0 && size_t(shown) < order.size()) {
    const order_entry &e = order[size_t(shown)];
    shown_name = e.name;
    shown_k = e.k;
    due = e.due_ms;
  }
  shown_ms = ms;
  std::memcpy(shown_pixels, pixels, sizeof shown_pixels);
  std::memcpy(shown_dac, dac, sizeof shown_dac);
  bool after_skip = settle_skip(ms);
  double now = monotonic_ms();
  auto old = [now](const recent_frame &f) { return now - f.at_ms > 1000; };
  recent.erase(std::remove_if(recent.begin(), recent.end(), old), recent.end());
  // The frame a skip lands on is not late however far it jumped.
  if (!after_skip && !held) recent.push_back({now, std::max(0.0, ms - due)});
  // Keys are acted on once every listener has the frame (the trace has its line, the screenshot its pixels):
  // a pause or a screenshot is then of this frame, and the trace is whole when the pause is shown.
  if (hold_at_present) hold_now();
  in_frame = true;
  take_commands();
  in_frame = false;
  publish();
}

// ---- The display, wrapped ----

static bool player_open(void) { return display->open(); }
static void player_close(void) { display->close(); }

static void player_present(const uint8_t *pixels, const uint8_t *dac) { display->present(pixels, dac); }

// Paused, the show's thread stays here with the display kept alive, until the viewer goes on, steps or seeks.
static void player_idle(void) {
  display->idle();
  // A skip that ended with no new frame to show (its target within the hold it began in) moves the music too.
  if (skip_pending && !frame_skipping()) settle_skip(clock_show_ms());
  take_commands();
  while (paused && held && !frame_skipping() && !restart_pending) {
    sys_poll();  // a signal ends the show, Ctrl+Z stops it, as at any tick
    monotonic_sleep_until(monotonic_ms() + 4.0);
    display->idle();
    take_commands();
  }
}

static const vid_driver player_driver = {player_open, player_close, player_present, player_idle};

// ---- Keys typed for the player are never left to the shell ----

static void discard_typed(void) {
  if (!isatty(STDIN_FILENO)) return;
  pid_t foreground = tcgetpgrp(STDIN_FILENO);
  if (foreground >= 0 && foreground != getpgrp()) return;  // in the background, what is typed is the shell's
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  tcflush(STDIN_FILENO, TCIFLUSH);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

static int discard_step(int status) {
  discard_typed();
  return status;
}

static void on_stop(bool stopping) {
  if (stopping) discard_typed();
}

const vid_driver *player_start(const vid_driver *d, double show_ms) {
  display = d;
  show_length_ms = show_ms;
  volume = host_opt.volume;
  muted = host_opt.mute;
  apply_volume();
  frame_add_listener(on_frame);
  frame_set_schedule_listener(on_schedule);
  restart_at_end(host_opt.loop);
  sys_at_exit(discard_step);
  sys_on_stop(on_stop);
  publish();
  return &player_driver;
}

int player_run(int (*show)(void), void (*afresh)(void)) {
  // A start later than the first frame is a seek from before it: the frames up to there are computed and
  // passed over, and the music follows when the frame of that time is shown.
  if (host_opt.start_ms > 0 && display) {
    skip_pending = true;
    frame_skip(host_opt.start_ms, nullptr);
    update_sound_hold();
  } else if (host_opt.start_ms > 0) {
    // Offline (headless, recordings) there is no player: the frames before the start are passed over
    // unseen, the music playing on through them as in an unbroken run, and a recording drops what it made
    // of them.
    frame_skip(host_opt.start_ms, nullptr);
  }
  for (;;) {
    try {
      return show();
    } catch (const restart_order &) {
      // Nothing of the show's last run is left on the stack: the machine and the show's memory start afresh.
      restart_reset();
      afresh();
      kbd_set_quiet(true);  // the show's check at its start must not take the player's keys
      order.clear();
      restart_pending = false;
      if (after_restart.kind == restart_target::NUMBER) {
        stop_number = after_restart.number;
        skip_from = -1;
        skip_pending = true;
        frame_skip(INFINITY, stop_at_number);
      } else if (after_restart.kind == restart_target::TIME) {
        skip_pending = true;
        frame_skip(after_restart.ms, nullptr);
      }
      after_restart = {};
      update_sound_hold();
    }
  }
}
