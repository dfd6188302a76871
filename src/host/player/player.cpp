#include "player/player.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clock.h"
#include "frame.h"
#include "host_os.h"
#include "keyboard.h"
#include "monotonic.h"
#include "options/options.h"
#include "overlay/overlay.h"
#include "player/commands.h"
#include "player/parts.h"
#include "record/screenshot.h"
#include "restart.h"
#include "sound.h"
#include "sound/sound_devices.h"
#include "sys.h"
#include "vga.h"
#include "vid.h"

// ---- The player's state: the show's thread's alone ----

// The window's icon, as main hands it over.
static struct {
  const int32_t *cells;
  int columns, rows;
} icon;

// Every frame of the running order since its start, by number: what a step back or a previous part needs.
struct order_entry {
  std::string name;
  int k;
  double due_ms;
};
static std::vector<order_entry> order;

const show_parts &player_parts(void) {
  static const show_parts parts = parts_at(host_opt.fps);
  return parts;
}

// The frame on the screen, for the screenshot and the figures (its number is the machine's: see on_screen).
static struct {
  std::string name;
  int k;
  double ms;
  double due_ms;     // its due time on the clock
  double begins_ms;  // where it begins in the show's own schedule, the one --parts and a headless run keep
  double show_ms;    // and where it is in it, shown
  bool any;          // false before the first frame
  uint8_t pixels[VGA_PIXELS], dac[VGA_DAC_BYTES];
} shown;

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

// Shown frames of the last second: when (the real clock), and how late against their due time.
struct recent_frame {
  double at_ms, late_ms;
};

// What the viewer set, and what the player tells the viewer.
static struct {
  double show_length_ms;
  int volume = 100;
  bool muted;
  bool figures_on, help_on;
  std::string message;
  double message_until;
  std::vector<recent_frame> recent;
} view;

void player_set_icon(const int32_t *cells, int columns, int rows) {
  icon.cells = cells;
  icon.columns = columns;
  icon.rows = rows;
}

const int32_t *player_icon(int *columns, int *rows) {
  *columns = icon.columns;
  *rows = icon.rows;
  return icon.cells;
}

static bool viewer_paused(void);

// ---- What the displays show over the picture ----

static void figures(char *out, size_t size) {
  double now = monotonic_ms();
  int rate = 0;
  double late = 0;
  for (const recent_frame &f : view.recent)
    if (now - f.at_ms <= 1000) {
      rate++;
      late = std::max(late, f.late_ms);
    }
  char label[96];
  if (!shown.any)
    std::snprintf(label, sizeof label, "-");
  else if (shown.k == FRAME_PICTURE)
    std::snprintf(label, sizeof label, "picture %s", shown.name.c_str());
  else
    std::snprintf(label, sizeof label, "%s %d", shown.name.c_str(), shown.k);
  char sound[32];
  if (view.muted)
    std::snprintf(sound, sizeof sound, "sound off");
  else
    std::snprintf(sound, sizeof sound, "volume %d %%", view.volume);
  // The time as the controller and the parts bar say it: the frame's place in the show's own schedule.
  std::snprintf(out, size, "%s | %.2f of %.2f s | %d fps, %.1f ms late | %s%s", label,
                std::max(0.0, shown.show_ms) / 1000.0, view.show_length_ms / 1000.0, rate, late, sound,
                viewer_paused() ? " | paused" : "");
}

static void publish(void) {
  overlay_state s;
  if (view.figures_on) figures(s.info, sizeof s.info);
  if (!view.message.empty() && monotonic_ms() < view.message_until)
    std::snprintf(s.message, sizeof s.message, "%s", view.message.c_str());
  s.help = view.help_on;
  s.paused = viewer_paused();
  s.muted = view.muted;
  s.shown_ms = shown.any ? shown.show_ms : -1;
  overlay_publish(s);
}

constexpr double MESSAGE_MS = 2000;

static void say(const std::string &text) {
  view.message = text;
  view.message_until = monotonic_ms() + MESSAGE_MS;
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
// What the viewer is told: paused once nothing more is shown (a frame computed ahead may still come first,
// PAUSING), until going on, whatever moves meanwhile.
static bool viewer_paused(void) { return clock_held(); }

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

static const char PAUSED_WORD[] = "paused";

static void pause_show(void) {
  // A frame computed ahead is shown first, at its time, so that after the pause the next one is due one
  // period after it goes on, as it would have been.
  if (state != PLAYING) return;
  enter(vid_frame_is_waiting() ? PAUSING : PAUSED);
  say(PAUSED_WORD);
}

static void go_on(void) {
  if (state != PAUSING && state != PAUSED) return;
  enter(PLAYING);
  if (view.message == PAUSED_WORD) view.message_until = 0;  // no longer true: gone at once
}

// What the viewer is told where a move lands: a step the frame it shows, a seek the time and the part.
static enum { MOVED_BY_SEEK, MOVED_BY_STEP } moved_by;

// A time of the frame on the screen in the show's own schedule: a scene frame is at its own time whenever it
// was shown; a picture, held, as far into its hold as the time is past its due time (a seek into the hold).
static double schedule_at(double ms) {
  return shown.begins_ms + (shown.k == FRAME_PICTURE ? std::max(0.0, ms - shown.due_ms) : 0.0);
}

static void say_where(double ms) {
  const show_parts &parts = player_parts();
  if (shown.any) ms = schedule_at(ms);
  char now[16], end[16], text[128];
  show_time_text(ms, now, sizeof now);
  if (moved_by == MOVED_BY_STEP && shown.any) {
    if (shown.k == FRAME_PICTURE)
      std::snprintf(text, sizeof text, "frame: picture %s, %s", shown.name.c_str(), now);
    else
      std::snprintf(text, sizeof text, "frame: %s %d, %s", shown.name.c_str(), shown.k, now);
  } else {
    show_time_text(parts.end_ms, end, sizeof end);
    std::snprintf(text, sizeof text, "%s / %s %s", now, end, parts.part[part_at(parts, ms)].name);
  }
  say(text);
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
  say_where(ms);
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

// The running order again from its start, on the show's own schedule, up to show time ms.
static void restart_at_time(double ms) {
  restart_target t;
  t.kind = restart_target::TIME;
  t.ms = ms < 0 ? 0 : ms;
  restart_at(t);
}

static void seek(double seconds) {
  double target = clock_show_ms() + seconds * 1000.0;
  if (seconds > 0)
    skip_on(target, nullptr);
  else
    restart_at_time(target);
}

// The live clock is the show's own schedule moved on by what the run has waited for beyond it (opening the
// window, the tables, a scene begun late): a moment of the schedule (the seek bar's, a link's) is taken to
// the clock by the frame on the screen, whose place in both is known. Back, the order starts again on the
// schedule itself.
static void seek_to(double show_ms) {
  const double target = show_ms + (shown.any ? shown.due_ms - shown.begins_ms : 0.0);
  if (target > clock_show_ms())
    skip_on(target, nullptr);
  else
    restart_at_time(show_ms);
}

// Where frame k of the part called name (a picture's file name) begins in the show's own schedule.
static double schedule_ms(const std::string &name, int k) {
  const show_parts &parts = player_parts();
  std::string part = k == FRAME_PICTURE && name.size() > 4 ? name.substr(0, name.size() - 4) : name;
  int i = part_named(parts, part.c_str());
  if (i < 0) return 0;
  return parts.part[i].start_ms + (k > 0 ? double(k) * 1000.0 / host_opt.fps : 0.0);
}

// The first frame of the picture or scene frame n belongs to.
static long part_start(long n) {
  while (n > 0 && order[size_t(n)].k > 0) n--;
  return n;
}

static void apply_volume(void) { snd_card_set_gain(view.muted ? 0.0f : float(view.volume) / 100.0f); }

static void say_volume(void) {
  char text[64];
  std::snprintf(text, sizeof text, view.muted ? "sound off (volume %d %%)" : "volume %d %%", view.volume);
  say(text);
}

static void act(player_command c, double ms) {
  moved_by = c == PLAYER_STEP_ON || c == PLAYER_STEP_BACK ? MOVED_BY_STEP : MOVED_BY_SEEK;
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
      view.muted = !view.muted;
      apply_volume();
      say_volume();
      break;
    case PLAYER_VOLUME_DOWN:
    case PLAYER_VOLUME_UP:
      view.volume = std::clamp(view.volume + (c == PLAYER_VOLUME_UP ? 10 : -10), 0, 100);
      apply_volume();
      say_volume();
      break;
    case PLAYER_SCREENSHOT:
      if (!shown.any)
        say("no frame to save yet");
      else
        say(screenshot_save(host_opt.screenshot_dir, shown.name.c_str(), shown.k, shown.pixels, shown.dac));
      break;
    case PLAYER_FIGURES:
      view.figures_on = !view.figures_on;
      break;
    case PLAYER_HELP:
      view.help_on = !view.help_on;
      break;
    case PLAYER_FULL_SCREEN:  // the display's own, done where it is pressed
    case PLAYER_LINK:
      break;
    case PLAYER_SEEK_TO:
      seek_to(ms);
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
  double ms;
  while (!moving() && commands_take(&c, &ms)) act(c, ms);
  if (!view.message.empty() && monotonic_ms() >= view.message_until) {
    view.message.clear();
    publish();
  }
}

// ---- The show's frames, as the machine tells them ----

static void on_schedule(long number, const char *name, int k, double due_ms) {
  if (number == long(order.size())) order.push_back({name, k, due_ms});
}

static void on_frame(const char *, const uint8_t *pixels, const uint8_t *dac, double ms) {
  const long number = on_screen();
  shown.any = true;
  double due = ms;
  if (number >= 0 && size_t(number) < order.size()) {
    const order_entry &e = order[size_t(number)];
    shown.name = e.name;
    shown.k = e.k;
    due = e.due_ms;
  }
  shown.ms = ms;
  shown.due_ms = due;
  shown.begins_ms = schedule_ms(shown.name, shown.k);
  shown.show_ms = schedule_at(ms);
  std::memcpy(shown.pixels, pixels, sizeof shown.pixels);
  std::memcpy(shown.dac, dac, sizeof shown.dac);
  if (state == PAUSING) enter(PAUSED);  // the frame that waited for its time is on the screen
  bool after_skip = land(ms);
  double now = monotonic_ms();
  auto old = [now](const recent_frame &f) { return now - f.at_ms > 1000; };
  view.recent.erase(std::remove_if(view.recent.begin(), view.recent.end(), old), view.recent.end());
  // The frame a skip lands on is not late however far it jumped.
  if (!after_skip && !clock_held()) view.recent.push_back({now, std::max(0.0, ms - due)});
  publish();
}

// ---- Keys typed for the player are never left to the shell ----

static void discard_typed(void) { os_discard_typed_input(); }

static void on_stop(bool stopping) {
  if (stopping) discard_typed();
}

static bool started;

void player_give_back_keys(void) {
  if (started) discard_typed();
}

void player_start(double show_ms) {
  view.show_length_ms = show_ms;
  view.volume = host_opt.volume;
  view.muted = host_opt.mute;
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
  // A start later than the first frame is a seek from before it: the frames up to there are computed and
  // passed over. Played live, the music goes there as the frame of that time is shown; offline (headless,
  // recordings) there is no player, the music plays on through the frames passed over as in an unbroken
  // run, and a recording drops what it made of them.
  if (host_opt.start_ms > 0) {
    frame_skip(host_opt.start_ms, nullptr);
    if (started) enter(SEEKING);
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
