#include "host.h"

#include <string>

#include "ahead.h"
#include "clock.h"
#include "platform.h"
#include "host_os.h"
#include "keyboard.h"
#include "options/options.h"
#include "player/player.h"
#include "record/record.h"
#include "quit.h"
#include "rows.h"
#include "sound/sound_devices.h"
#include "sys.h"

static const vid_driver *display;  // the one registered

bool host_start(double show_ms) {
  sys_set_way_out(host_quit);
  std::string data_folder = platform_data_folder(host_opt.data_dir);
  sys_set_data_folder(data_folder.c_str());
  sys_catch_signals();
  os_outputs_prepare();
  if (!outputs_check(host_opt, data_folder)) return false;
  if (host_opt.recording() || host_opt.frames_dir) outputs_fail_on_broken_data();
  if (!trace_open(host_opt.trace_path, host_opt.frames_dir)) return false;
  if (host_opt.recording()) {
    record_settings rs = {host_opt.record_path,   host_opt.wav_path, host_opt.record_fps, host_opt.record_width,
                          host_opt.record_height, show_ms,           host_opt.start_ms,   host_opt.fps};
    if (!record_open(&rs)) return false;
    sound_select_device(&snd_capture_device, nullptr);
  } else if (host_opt.headless) {
    sound_select_device(&snd_silent_device, nullptr);
  } else {
    sound_select_device(platform_sound_card(), &snd_silent_device);
  }
  // The keyboard is put raw for a player to read; with none (headless, a recording) it is left as it was.
  if (!host_opt.headless) kbd_init();
  clock_init(host_opt.headless, host_opt.fps, !host_opt.unpaced);
  display = platform_display(host_opt.display);
  // Unseen, a live show wakes between its frames only for the signals: 20 times a second instead of 250
  // took its CPU from 2.3 % of a core to 1.8 % (the sound's mixing is most of what is left).
  if (!host_opt.headless && platform_display_is_unseen(display)) clock_set_tick_ms(50);
  // A show that plays as it is watched has a player around it; a headless run or a recording has none.
  if (!host_opt.headless) player_start(show_ms);
  vid_register(display);
  // Offline or unpaced the frames come back to back: whole frames, each on a thread. Paced, a frame is
  // drawn when it is due, its rows shared out over the threads when more than one is asked for.
  if (host_opt.headless || host_opt.unpaced)
    ahead_set_threads(host_opt.threads);
  else
    rows_set_threads(host_opt.threads);
  // Said last, once nothing else can stop the start: the sound kit's line about the module follows it.
  platform_say_where_the_module_is_not(host_opt.data_dir, data_folder);
  return true;
}

static int (*show_entry)(void);
static void (*show_afresh)(void);
static int run_player(void) { return player_run(show_entry, show_afresh); }

void host_run(int (*show)(void), void (*afresh)(void)) {
  show_entry = show;
  show_afresh = afresh;
  platform_run_show(display, run_player);
}
