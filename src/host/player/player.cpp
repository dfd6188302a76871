#include "player/player.h"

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
#include "player/commands.h"
#include "monotonic.h"
#include "options/options.h"
#include "overlay/overlay.h"
#include "restart.h"
#include "vid.h"
#include "record/screenshot.h"
#include "sound/sound_devices.h"
#include "sound.h"
#include "sys.h"
#include "vga.h"

// ---- The player's state: the show's thread's alone ----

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

// What the player is doing. Every change goes through enter(), which makes the clock and the sound follow;
// the transitions are the functions below it, called at the show's polls (player_poll) and as a frame is
// shown (on_frame), never from inside a display's present or idle.
enum player_state {
  PLAYING,     // the show plays on the clock
  PAUSING,     // paused while a finished frame waited for its time: it is shown then, and then held
  PAUSED,      // the clock and the sound stand still
  STEPPING,    // paused and moving: a skip computes its way to a frame, held when it lands
  SEEKING,     // playing and moving so: the music goes where the skip lands
  RESTARTING,  // the running order is left at this poll, and run again up to where it was asked to go
  QUITTING,    // on the way out
};
static player_state state = PLAYING;
static bool music_behind;  // the show time moved while held: the music follows when it goes on

// Where the running order is to be taken to after a restart, and whether it lands paused.
struct restart_target {
  enum { NONE, NUMBER, TIME } kind = NONE;
  long number = 0;
  double ms = 0;
  bool paused = false;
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

static bool viewer_paused(void);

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
                show_length_ms / 1000.0, rate, late, sound,
                viewer_paused() ? " | paused" : "");
}

static void publish(void) {
  overlay_state s;
  if (figures_on) figures(s.info, sizeof s.info);
  if (!message.empty() && monotonic_ms() < message_until)
    std::snprintf(s.message, sizeof s.message, "%s", message.c_str());
  s.help = help_on;
  s.paused = viewer_paused();
  overlay_publish(s);
}

constexpr double MESSAGE_MS = 2000;

static void say(const std::string &text) {
  message = text;
  message_until = monotonic_ms() + MESSAGE_MS;
  publish();
}

// ---- The state and its transitions ----

// The clock stands still while paused, and while a move that began paused computes its way.
static bool clock_held(void) {
  return state == PAUSED || state == STEPPING || (state == RESTARTING && after_restart.paused);
}
// The sound stands still with the clock, and while a move computes its way to the new time.
static bool sound_held(void) { return state != PLAYING && state != PAUSING && state != QUITTING; }
static bool moving(void) { return state == STEPPING || state == SEEKING || state == RESTARTING; }
// What the viewer is told: paused from the key until going on, whatever moves meanwhile.
static bool viewer_paused(void) { return clock_held() || state == PAUSING; }

static void enter(player_state next) {
  const bool was_held = clock_held();
  state = next;
  if (!was_held && clock_held()) clock_hold(true);
  // Going on after a move that landed held: the music goes to the frame on the screen first.
  if (!sound_held() && music_behind) {
    sound_follow_show(clock_show_ms());
    music_behind = false;
  }
  sound_hold(sound_held());
  if (was_held && !clock_held()) clock_hold(false);
}

static void pause_show(void) {
  // A frame computed ahead is shown first, at its time, so that after the pause the next one is due one
  // period after it goes on, as it would have been.
  if (state == PLAYING) enter(vid_frame_is_waiting() ? PAUSING : PAUSED);
}

static void go_on(void) {
  if (state == PAUSING || state == PAUSED) enter(PLAYING);
}

// A move has landed with the frame of show time ms on the screen: the music goes there too, now, or (held)
// when the show goes on.
static bool land(double ms) {
  if ((state != STEPPING && state != SEEKING) || frame_skipping()) return false;
  if (state == STEPPING) {
    music_behind = true;
    enter(PAUSED);
  } else {
    sound_follow_show(ms);
    music_behind = false;
    enter(PLAYING);
  }
  return true;
}

static bool stop_after_shown(long number, const char *, int) { return number > skip_from; }
static bool stop_at_part(long number, const char *, int k) { return number > skip_from && k <= 0; }
static bool stop_at_number(long number, const char *, int) { return number >= stop_number; }

// The number of the frame on the screen in this run of the order (-1 before its first): the machine's,
// already while the display presents it.
static long on_screen(void) { return frame_shown_number(); }

// A move forward: frames are computed unseen up to where stop (or until_ms) says.
static void skip_on(double until_ms, frame_skip_stop stop) {
  if (moving()) return;  // what is under way decides where the show goes
  skip_from = on_screen();
  enter(state == PLAYING ? SEEKING : STEPPING);
  frame_skip(until_ms, stop);
}

// A move back: the running order is left at this poll, and run again up to the target (player_run).
static void restart_at(restart_target target) {
  if (moving()) return;
  target.paused = state != PLAYING;
  after_restart = target;
  enter(RESTARTING);
  restart_soon();
}

static void restart_at_number(long number) {
  restart_target t;
  t.kind = restart_target::NUMBER;
  t.number = number < 0 ? 0 : number;
  restart_at(t);
}

static void seek(double seconds) {
  double target = clock_show_ms() + seconds * 1000.0;
  if (seconds > 0) {
    skip_on(target, nullptr);
    return;
  }
  restart_target t;
  t.kind = restart_target::TIME;
  t.ms = target < 0 ? 0 : target;
  restart_at(t);
}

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

static void act(player_command c) {
  switch (c) {
    case PLAYER_QUIT:
      enter(QUITTING);
      sys_exit(0);
    case PLAYER_PAUSE:
      if (state == PLAYING)
        pause_show();
      else
        go_on();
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
    case PLAYER_FULL_SCREEN:  // the display's own, done where it is pressed
      break;
  }
  publish();
}

// At every frame and every tick of a wait, on the show's thread: a move that has landed, then the keys.
static void player_poll(void) {
  // A skip that ended with no new frame to show (its target within the hold it began in) moves the music too.
  land(clock_show_ms());
  // A key after a move acts from where that lands: it waits in the queue until then.
  player_command c;
  while (!moving() && commands_take(&c)) act(c);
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
  if (state == PAUSING) enter(PAUSED);  // the frame that waited for its time is on the screen
  bool after_skip = land(ms);
  double now = monotonic_ms();
  auto old = [now](const recent_frame &f) { return now - f.at_ms > 1000; };
  recent.erase(std::remove_if(recent.begin(), recent.end(), old), recent.end());
  // The frame a skip lands on is not late however far it jumped.
  if (!after_skip && !clock_held()) recent.push_back({now, std::max(0.0, ms - due)});
  publish();
}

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

static void on_stop(bool stopping) {
  if (stopping) discard_typed();
}

static bool started;

void player_give_back_keys(void) {
  if (started) discard_typed();
}

void player_start(double show_ms) {
  show_length_ms = show_ms;
  volume = host_opt.volume;
  muted = host_opt.mute;
  apply_volume();
  frame_add_listener(on_frame);
  frame_set_schedule_listener(on_schedule);
  restart_at_end(host_opt.loop);
  sys_on_poll(player_poll);  // before the restart's own hook: a restart asked for here leaves at this poll
  started = true;
  sys_on_stop(on_stop);
  publish();
}

int player_run(int (*show)(void), void (*afresh)(void)) {
  for (;;) {
    try {
      return show();
    } catch (const restart_order &) {
      // Nothing of the show's last run is left on the stack: the machine and the show's memory start afresh.
      restart_reset();
      afresh();
      kbd_set_quiet(true);  // the show's check at its start must not take the player's keys
      order.clear();
      if (state != RESTARTING) continue;  // the show's own end, looped: it plays on from its start
      const restart_target target = after_restart;
      if (target.kind == restart_target::NUMBER) {
        stop_number = target.number;
        skip_from = -1;
        frame_skip(INFINITY, stop_at_number);
      } else {
        frame_skip(target.ms, nullptr);
      }
      enter(target.paused ? STEPPING : SEEKING);
      after_restart = {};
    }
  }
}
