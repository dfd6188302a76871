/*
 * Turns the command line into the settings in host_opt, or ends the program with a message and
 * status 2. parse_command_line walks the arguments once, matching each with option() and handing
 * its value to a small parser that returns only a valid one. What depends on several options waits
 * until that walk is over: the start time, the clashes between outputs, display and benchmark, and
 * the defaults taken from other settings. Those later steps run in a fixed order, since some of
 * them read what earlier ones have filled in. --help, --version and --parts print and exit instead
 * of returning.
 */
#include "options/options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ahead.h"
#include "cpu.h"
#include "host_os.h"
#include "keys/keys.h"
#include "options/exit_statuses.h"
#include "player/parts.h"
#include "rows.h"
#include "sys.h"

// Filled in by parse_command_line. A 0 in record_fps or threads means "not given" until the end of
// that function puts the default there.
host_options host_opt;

// The path is null when the option was not given, and strcmp may not be handed null, so the
// pointer is tested first.
bool host_options::trace_on_stdout(void) const { return trace_path && !std::strcmp(trace_path, "-"); }
bool host_options::wav_on_stdout(void) const { return wav_path && !std::strcmp(wav_path, "-"); }

// The defaults are spelled out here as plain text, so a change to one in the code needs the same
// change here. OS_DATA_PLACES_HELP has to be a string literal, as it is joined to its neighbours
// at compile time.
static const char usage[] =
    "Usage: mode13 [OPTION]...\n"
    "Plays the mode13 show: a Scream Tracker 3 soundtrack with four pictures and six computed scenes\n"
    "in 320x200, 256 colours. With no option it plays the show once, with sound, in a window or else\n"
    "in this terminal.\n"
    "\n"
    "  --data DIR      read the five data files from DIR; without it they are read from the first of\n"
    "                  these that holds all five: " OS_DATA_PLACES_HELP "\n"
    "  --headless      no display and no sound device; a virtual clock, so it runs at full speed\n"
    "  --display D     where the show is seen: auto (default: a window when a window system is\n"
    "                  reachable, else this terminal, else none), window, terminal (24-bit colour\n"
    "                  half blocks), or none (unseen, on the real clock)\n"
    "  --fullscreen    start the window full screen (F11, Alt+Enter, f or a double click toggles it)\n"
    "  --aspect A      4:3 (default: the shape a VGA monitor gave it) or square (1:1 pixels)\n"
    "  --scaling S     sharp (default: whole multiples, then smoothed to size), nearest or smooth\n"
    "  --fps N         pace of the scene frames, frames a second (default 70, the VGA refresh rate)\n"
    "  --unpaced       no pacing: scene frames as fast as they are computed, as the original ran\n"
    "  --trace FILE    write one line per shown frame to FILE ('-' for standard output)\n"
    "  --frames DIR    write each shown frame as DIR/NNNNN.png\n"
    "  --record FILE   render the show offline, as fast as possible, to a video with its soundtrack:\n"
    "                  FILE.mkv lossless at 320x200 (FFV1, FLAC), FILE.mp4 sharp-scaled (H.264, AAC)\n"
    "  --record-size WxH  frame size of an .mp4 recording (default 1280x960)\n"
    "  --record-fps N  video frames a second of a recording (default: --fps), each the frame on\n"
    "                  the screen at its time: 60 for sites that take no more\n"
    "  --wav FILE      render the soundtrack as the show plays it to a WAV file, offline ('-' for\n"
    "                  standard output, as a stream)\n"
    "  --threads N     compute the frames on N threads: offline and unpaced, whole frames at once\n"
    "                  (default: the cores no other work is using); paced, each frame's rows\n"
    "                  shared out (default 1)\n"
    "  --benchmark     time the tables and every scene's frames at 1 thread and at --threads\n"
    "                  (default: all cores), rows shared out and whole frames at once,\n"
    "                  computed only (nothing shown, played or written), and print the figures\n"
    "  --repeat N      --benchmark: runs of everything, for the median and the best (default 5)\n"
    "  --json          --benchmark: print the figures as one JSON object\n"
    "  --start WHEN    begin the show at WHEN: seconds (12.5), minutes and seconds (0:03.5) or a\n"
    "                  part's name (rotozoom); the frames and the music are those of that moment\n"
    "  --parts         list the show's ten parts, the second each begins at and its name, and exit\n"
    "  --loop          play the show again and again, until the viewer quits\n"
    "  --volume N      the sound's volume at the start, 0 to 100 (default 100)\n"
    "  --mute          start with the sound off\n"
    "  --vsync on|off  the window shows each frame on the display's refresh (default on)\n"
    "  --screenshot-dir DIR  where the s key saves screenshots (default: the current folder)\n"
    "  -h, --help      show this help and exit\n"
    "  -V, --version   show the version and exit\n"
    "A file or folder named for an option may not begin with '-' (but '-' alone): write ./-name.\n";

// --help: the options, then the keys and the exit statuses from their tables.
static void print_usage(void) {
  // fputs prints the text as it stands, so a percent sign in it would need no doubling.
  std::fputs(usage, stdout);
  std::puts("\nKeys while the show plays (window and terminal):");
  char line[160];
  for (int i = 0; key_help_line(KEYS_NATIVE, i, line, sizeof line); i++) std::printf("  %s\n", line);
  std::puts(
      "\nThe mouse in the window: moving shows the controller (play/pause, the time, a seek bar with\n"
      "the parts marked); a click or a drag on the bar seeks there, on the picture pauses; a double\n"
      "click toggles full screen; the wheel seeks a second a notch.");
  std::puts("\nExit status:");
  for (int i = 0; i < exit_status_lines; i++) {
    // Two spaces and a field of 20 put the explanation at column 22. The longest statuses text,
    // "129, 130, 141, 143", has 18 characters and so still leaves a gap.
    std::printf("  %-20s", exit_status_table[i].statuses);
    // Copied a character at a time so that each line break inside the text can be followed by 22
    // blanks, which keeps the continuation lines under the first.
    for (const char *p = exit_status_table[i].when; *p; p++) {
      std::putchar(*p);
      if (*p == '\n') std::printf("  %-20s", "");
    }
    std::putchar('\n');
  }
  std::puts("See mode13(6).");
}

// fmt must hold exactly one %s, which what fills. The finished reason goes to sys_fatal as an
// argument and not as a format, so a percent sign typed by the user is printed as it is. A reason
// longer than 511 characters is cut. As this never returns, the parsers below can end in a call to
// it without a return value.
[[noreturn]] static void bad_usage(const char *fmt, const char *what) {
  char reason[512];
  std::snprintf(reason, sizeof reason, fmt, what);
  sys_fatal(2, "mode13: %s (see mode13 --help)", reason);
}

// Matches "--name" and "--name=value"; takes the value from the next argument when the option needs one.
static bool option(int argc, char **argv, int *i, const char *name, const char **value) {
  const char *arg = argv[*i];
  size_t n = std::strlen(name);
  // Only the first n characters are compared here; what follows them decides below whether this is
  // really the option.
  if (std::strncmp(arg, name, n) != 0) return false;
  // A null value marks an option that is a plain switch: "--loop" matches, "--loop=1" is refused,
  // and "--loops" is no match, so it goes on to the tests after it.
  if (!value) {
    if (arg[n] == '=') bad_usage("%s takes no value", name);
    return arg[n] == '\0';
  }
  // The value is a pointer into argv, not a copy, in both spellings.
  if (arg[n] == '=') {
    *value = arg + n + 1;
  } else if (arg[n] == '\0') {
    // Taking the next argument moves the caller's index too, so its loop does not read the value
    // again as an option. "--fps" as the last argument has nothing to take and is refused.
    if (*i + 1 >= argc) bad_usage("%s needs a value", name);
    *value = argv[++*i];
  } else {
    // The name is only the beginning of a longer one: "--record-size" tested against "--record"
    // has '-' after the eighth character. This is why the order of the tests in parse_command_line
    // does not matter for such pairs.
    return false;
  }
  // Refuses an empty value in either spelling, "--data=" or "--data" followed by "", so the
  // parsers get at least one character.
  if (!**value) bad_usage("%s needs a value", name);
  return true;
}

// A file or folder named like an option is far more likely an option whose value was forgotten
// (`--trace --headless`) than a name: it is refused, with the spelling that names such a file. "-" alone is
// standard output for the options that take it.
static const char *file_value(const char *name, const char *value) {
  // Returns the value unchanged when it passes, so the call can stand directly in an assignment.
  if (value[0] == '-' && value[1] != '\0')
    sys_fatal(2,
              "mode13: %s needs a name, and '%s' looks like an option: for a name that begins with '-', "
              "write ./%s (see mode13 --help)",
              name, value, value);
  return value;
}

// Plain decimal digits with at most one point between them: no sign, exponent, hex, "inf" or spaces.
static bool plain_decimal(const char *text) {
  // "70" and "12.5" pass; "", ".5", "5." and "1.2.3" do not.
  const char *p = text;
  while (*p >= '0' && *p <= '9') p++;
  if (p == text) return false;
  if (*p == '.') {
    const char *q = ++p;
    while (*p >= '0' && *p <= '9') p++;
    // q marks the place after the point, so p still being there means that no digit followed it.
    if (p == q) return false;
  }
  return *p == '\0';
}

static double parse_fps(const char *name, const char *text) {
  // strtod alone would also take "1e2", "0x46" or "inf" and would ignore trailing text, so the
  // form is checked first. Text of the wrong form becomes 0, which the range test then refuses
  // with the same message.
  double fps = plain_decimal(text) ? std::strtod(text, nullptr) : 0.0;
  if (!(fps >= 1.0 && fps <= 1000.0)) {
    char fmt[96];
    // The doubled %% survives this call as a single one: fmt becomes "--fps wants a number from 1
    // to 1000, not '%s'", and bad_usage puts the text in.
    std::snprintf(fmt, sizeof fmt, "%s wants a number from 1 to 1000, not '%%s'", name);
    bad_usage(fmt, text);
  }
  return fps;
}

// Reads digits at *p into *value while it stays at most max; false if there were none or it grew past max.
static bool bounded_number(const char **p, int max, int *value) {
  const char *start = *p;
  long v = 0;
  for (; **p >= '0' && **p <= '9'; ++*p) {
    // The limit is tested after each digit, so v never gets beyond ten times max plus 9 and a long
    // row of digits cannot overflow it. With max 100, "1000" stops at its fourth digit.
    v = v * 10 + (**p - '0');
    if (v > max) return false;
  }
  *value = int(v);
  // On success *p stands at the first character that is not a digit, and the caller decides
  // whether that may follow. Leading zeros are accepted.
  return *p != start;
}

// A whole number from 1 to max, for the option name.
static int parse_count(const char *name, const char *text, int max) {
  const char *p = text;
  int n = 0;
  // The whole text must be used up, so "8x" is refused. So is 0, which for --threads would
  // otherwise read as "not given".
  if (!bounded_number(&p, max, &n) || *p != '\0' || n < 1) {
    char what[128];
    std::snprintf(what, sizeof what, "%s wants a whole number from 1 to %d, not '%%s'", name, max);
    bad_usage(what, text);
  }
  return n;
}

static void parse_size(const char *text) {
  const char *p = text;
  int w = 0, h = 0;
  // Read from left to right, stopping at the first part that fails: for "1280x960" the width, the
  // x, the height, then the end. If the text ends after the width, the comparison with 'x' fails
  // and p is not used again.
  bool ok = bounded_number(&p, 7680, &w) && *p++ == 'x' && bounded_number(&p, 4320, &h) && *p == '\0';
  // The upper limits were kept while reading; the lower ones and evenness are tested here.
  // "1281x960" and "318x200" are both refused.
  if (!ok || w < 320 || h < 200 || w % 2 || h % 2)
    bad_usage("--record-size wants an even WIDTHxHEIGHT from 320x200 to 7680x4320, not '%s'", text);
  host_opt.record_width = w;
  host_opt.record_height = h;
}

// The table of contents at the pace asked for: one line a part, its start in seconds and its name.
[[noreturn]] static void print_parts(void) {
  // The times depend on the frame rate, so this may run only once the whole command line has been
  // read; a later --fps would change them.
  show_parts parts = parts_at(host_opt.fps);
  for (const show_part &p : parts.part) std::printf("%.3f %s\n", p.start_ms / 1000.0, p.name);
  // Pushes out the lines stdio may still hold, as it does when the output is a pipe, before the
  // program ends.
  std::fflush(stdout);
  sys_exit(0);
}

static double parse_start(const char *text) {
  // Like print_parts, this needs the final --fps, because both part names and the show's end are
  // looked up in the schedule at that pace.
  show_parts parts = parts_at(host_opt.fps);
  double ms = 0;
  switch (parse_when(text, parts, &ms)) {
    case WHEN_OK:
      return ms;
    case WHEN_PAST_END: {
      char fmt[160];
      // Filled in two steps: the end time goes in now, while %%s is left as %s for bad_usage to
      // replace with what the user typed.
      std::snprintf(fmt, sizeof fmt, "--start %%s is past the show's end at %.3f s", parts.end_ms / 1000.0);
      bad_usage(fmt, text);
    }
    case WHEN_BAD:
      break;
  }
  bad_usage("--start wants seconds (12.5), minutes and seconds (0:03.5) or a part's name (see --parts), not '%s'",
            text);
}

// Refuses the display that cannot work with the rest of the command line.
static void check_display(const char *name, bool recording) {
  // The index found here is cast straight to display_kind below, so a new kind has to be added at
  // the same place in both, and the count 4 raised with it.
  static const char *const names[] = {"auto", "window", "terminal", "none"};  // in display_kind's order
  int kind = 0;
  while (kind < 4 && std::strcmp(name, names[kind])) kind++;
  if (kind == 4) bad_usage("--display wants auto, window, terminal or none, not '%s'", name);
  host_opt.display = display_kind(kind);
  // Without a --display of its own, a recording is given none here, so the tests below do not take
  // it for a show that is seen. Only a window or terminal asked for by name clashes with it.
  if (recording && host_opt.display == DISPLAY_AUTO) host_opt.display = DISPLAY_NONE;
  bool seen = host_opt.display == DISPLAY_WINDOW || host_opt.display == DISPLAY_TERMINAL;
  if (seen && recording)
    bad_usage("a recording is made offline and shows nothing: it cannot go with --display %s", name);
  if (seen && host_opt.headless) bad_usage("--headless shows nothing: it cannot go with --display %s", name);
  if (host_opt.display == DISPLAY_TERMINAL) {
    // The terminal picture is itself written to standard output, so trace lines there would land
    // in the middle of it.
    if (host_opt.trace_on_stdout())
      bad_usage("--trace - would write into the picture of --display %s: trace to a file", name);
    if (!os_is_terminal(stdout)) sys_fatal(2, "mode13: --display terminal needs a terminal on standard output");
  }
}

static int parse_volume(const char *text) {
  const char *p = text;
  int v = 0;
  // Unlike parse_count this accepts 0, which is silence. Anything left after the digits, as in
  // "50%", is refused.
  if (!bounded_number(&p, 100, &v) || *p) bad_usage("--volume wants a whole number from 0 to 100, not '%s'", text);
  return v;
}

static bool parse_on_off(const char *name, const char *text) {
  // The comparison is exact, so "On" or "1" is refused and not guessed at.
  if (!std::strcmp(text, "on")) return true;
  if (!std::strcmp(text, "off")) return false;
  char fmt[64];
  std::snprintf(fmt, sizeof fmt, "%s wants on or off, not '%%s'", name);
  bad_usage(fmt, text);
}

static scaling_mode parse_scaling(const char *text) {
  if (!std::strcmp(text, "sharp")) return SCALING_SHARP;
  if (!std::strcmp(text, "nearest")) return SCALING_NEAREST;
  if (!std::strcmp(text, "smooth")) return SCALING_SMOOTH;
  bad_usage("--scaling wants sharp, nearest or smooth, not '%s'", text);
}

// True means square pixels, false the 4:3 shape.
static bool parse_square(const char *text) {
  if (!std::strcmp(text, "4:3")) return false;
  if (!std::strcmp(text, "square")) return true;
  bad_usage("--aspect wants 4:3 or square, not '%s'", text);
}

static bool ends_with(const char *s, const char *suffix) {
  size_t n = std::strlen(s), m = std::strlen(suffix);
  // The lengths are compared first, because s + n - m would otherwise point before the start of a
  // short name. For "a.mkv" and ".mkv" it compares from the second character. Capitals count:
  // "a.MKV" does not match.
  return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

// --benchmark computes and writes nothing but its figures; --repeat and --json belong to it.
static void check_benchmark(const char *display, bool repeated) {
  if (!host_opt.benchmark) {
    // The caller passes repeated because the number alone cannot tell "--repeat 5" from the
    // default of 5.
    if (repeated) bad_usage("%s is the number of --benchmark runs: it needs --benchmark", "--repeat");
    if (host_opt.json) bad_usage("%s prints the figures of --benchmark: it needs --benchmark", "--json");
    return;
  }
  // Picks the first clashing option in this order, so the message names one even when several were
  // given. display is still the user's text here: "--display auto" looks the same as no --display
  // and passes.
  const char *output = host_opt.record_path           ? "--record"
                       : host_opt.wav_path            ? "--wav"
                       : host_opt.trace_path          ? "--trace"
                       : host_opt.frames_dir          ? "--frames"
                       : std::strcmp(display, "auto") ? "--display"
                                                      : nullptr;
  if (output) bad_usage("--benchmark shows, plays and writes nothing: it cannot go with %s", output);
}

void parse_command_line(int argc, char **argv) {
  // Kept as text until the loop is over, since whether it is allowed depends on options that may
  // come after it.
  const char *display = "auto";
  bool sized = false, repeated = false, parts = false;
  const char *start = nullptr;
  const char *player_option = nullptr;  // the first option that only a show played live can use
  // option() may advance i past a value. An option given twice keeps its last value.
  for (int i = 1; i < argc; i++) {
    const char *v;
    // Acts at once: a mistake before --help is reported first, and what comes after it is not
    // read.
    if (option(argc, argv, &i, "--help", nullptr) || option(argc, argv, &i, "-h", nullptr)) {
      print_usage();
      sys_exit(0);
    } else if (option(argc, argv, &i, "--version", nullptr) || option(argc, argv, &i, "-V", nullptr)) {
      std::fputs("mode13 " MODE13_VERSION "\nCopyright (C) " MODE13_COPYRIGHT "\n"
                 "License MIT: <https://opensource.org/license/mit>.\n"
                 "This is free software: you are free to change and redistribute it.\n"
                 "There is NO WARRANTY, to the extent permitted by law.\n",
                 stdout);
      sys_exit(0);
    } else if (option(argc, argv, &i, "--data", &v)) {
      host_opt.data_dir = file_value("--data", v);
    } else if (option(argc, argv, &i, "--display", &v)) {
      display = v;
    } else if (option(argc, argv, &i, "--headless", nullptr)) {
      host_opt.headless = true;
    } else if (option(argc, argv, &i, "--fps", &v)) {
      host_opt.fps = parse_fps("--fps", v);
    } else if (option(argc, argv, &i, "--record-fps", &v)) {
      host_opt.record_fps = parse_fps("--record-fps", v);
    } else if (option(argc, argv, &i, "--unpaced", nullptr)) {
      host_opt.unpaced = true;
    } else if (option(argc, argv, &i, "--trace", &v)) {
      host_opt.trace_path = file_value("--trace", v);
    } else if (option(argc, argv, &i, "--frames", &v)) {
      host_opt.frames_dir = file_value("--frames", v);
    } else if (option(argc, argv, &i, "--record-size", &v)) {
      parse_size(v);
      // Remembered apart from the size, so that a --record-size without a fitting --record can be
      // refused later, in whichever order the two came.
      sized = true;
    } else if (option(argc, argv, &i, "--record", &v)) {
      host_opt.record_path = file_value("--record", v);
    } else if (option(argc, argv, &i, "--wav", &v)) {
      host_opt.wav_path = file_value("--wav", v);
    } else if (option(argc, argv, &i, "--fullscreen", nullptr)) {
      host_opt.fullscreen = true;
    } else if (option(argc, argv, &i, "--aspect", &v)) {
      host_opt.square_pixels = parse_square(v);
    } else if (option(argc, argv, &i, "--scaling", &v)) {
      host_opt.scaling = parse_scaling(v);
    } else if (option(argc, argv, &i, "--threads", &v)) {
      host_opt.threads = parse_count("--threads", v, ROWS_MAX_THREADS);
    } else if (option(argc, argv, &i, "--benchmark", nullptr)) {
      host_opt.benchmark = true;
    } else if (option(argc, argv, &i, "--repeat", &v)) {
      host_opt.repeat = parse_count("--repeat", v, 1000);
      repeated = true;
    } else if (option(argc, argv, &i, "--json", nullptr)) {
      host_opt.json = true;
    } else if (option(argc, argv, &i, "--parts", nullptr)) {
      parts = true;
    } else if (option(argc, argv, &i, "--start", &v)) {
      start = v;
    } else if (option(argc, argv, &i, "--loop", nullptr)) {
      host_opt.loop = true;
      // Only the first of the player's options is kept, as the message about a clash names just
      // one.
      if (!player_option) player_option = "--loop";
    } else if (option(argc, argv, &i, "--volume", &v)) {
      host_opt.volume = parse_volume(v);
      if (!player_option) player_option = "--volume";
    } else if (option(argc, argv, &i, "--mute", nullptr)) {
      host_opt.mute = true;
      if (!player_option) player_option = "--mute";
    } else if (option(argc, argv, &i, "--vsync", &v)) {
      host_opt.vsync = parse_on_off("--vsync", v);
      if (!player_option) player_option = "--vsync";
    } else if (option(argc, argv, &i, "--screenshot-dir", &v)) {
      host_opt.screenshot_dir = file_value("--screenshot-dir", v);
      if (!player_option) player_option = "--screenshot-dir";
    } else {
      // Also reached by a plain word without a dash, as no option takes loose arguments. i has not
      // moved, because option() advances it only when it matches.
      bad_usage("unknown option '%s'", argv[i]);
    }
  }
  // Both read the show's schedule at --fps, wherever it was given.
  if (parts) print_parts();
  if (start) {
    // Tested before the time is parsed, so with --benchmark this message comes even if the time
    // itself is wrong.
    if (host_opt.benchmark)
      bad_usage("--benchmark computes every frame from the first: it cannot go with %s", "--start");
    host_opt.start_ms = parse_start(start);
  }
  // An .mkv recording is always 320x200, so a size given for one is refused, as is a size with no
  // recording at all.
  if (sized && (!host_opt.record_path || ends_with(host_opt.record_path, ".mkv")))
    sys_fatal(2,
              "mode13: --record-size is the frame size of an .mp4 recording: it needs --record FILE.mp4 "
              "(see mode13 --help)");
  // 0 can only mean "not given", since parse_fps lets nothing below 1 through.
  if (host_opt.record_fps && !host_opt.record_path)
    sys_fatal(2, "mode13: --record-fps is the frame rate of a recording: it needs --record FILE (see mode13 --help)");
  // Has to follow the test above: filled in earlier, the default would look like a --record-fps
  // from the user and stop each run without --record. It also has to follow the loop, so that an
  // --fps given last still counts.
  if (!host_opt.record_fps) host_opt.record_fps = host_opt.fps;
  check_benchmark(display, repeated);
  // The player's options are for a show that is watched and heard as it plays.
  const char *offline = host_opt.benchmark     ? "--benchmark"
                        : host_opt.record_path ? "--record"
                        : host_opt.wav_path    ? "--wav"
                        : host_opt.headless    ? "--headless"
                                               : nullptr;
  // For "--mute --wav a.wav" the message says that --mute cannot go with --wav. The name of the
  // player's option goes in first and the offline one through bad_usage.
  if (player_option && offline) {
    char fmt[160];
    std::snprintf(fmt, sizeof fmt, "%s is for a show that plays as it is watched: it cannot go with %%s",
                  player_option);
    bad_usage(fmt, offline);
  }
  // A recording is made offline: show time is virtual, nothing is shown or played aloud.
  check_display(display, host_opt.recording());
  // Set before the threads are chosen below, so that a recording counts as offline there and gets
  // the idle cores instead of one thread.
  if (host_opt.recording()) host_opt.headless = true;
  // Offline or unpaced, the frames come as fast as they are computed, whole frames on as many threads as
  // there are cores that no other work is using: on a machine whose every core is busy a thread more only
  // takes turns with that work, and fetches the tables into one more cache (at load 40 on 15 cores, 15
  // threads took 1.4 times the wall time of one and 1.6 times its CPU). The benchmark measures all the
  // cores. Paced, one frame is due every 14 ms and takes a tenth of a millisecond on one thread: a second
  // thread only adds its hand-overs (measured in a window at 70 fps, 0.45 % of a core more than one).
  const int most = int(ROWS_MAX_THREADS) < int(AHEAD_MAX_THREADS) ? int(ROWS_MAX_THREADS) : int(AHEAD_MAX_THREADS);
  // Both counts are capped at the smaller of the two thread limits, so the default suits sharing
  // out rows as well as computing whole frames at once.
  const int cores = cpu_cores() < most ? cpu_cores() : most, idle = cpu_idle_cores() < most ? cpu_idle_cores() : most;
  // Only when --threads was not given. On 8 cores with 5 idle, and limits no lower than 8, the
  // benchmark gets 8 threads, a headless or unpaced run 5, and a paced show 1.
  if (!host_opt.threads)
    host_opt.threads = host_opt.benchmark ? cores : host_opt.headless || host_opt.unpaced ? idle : 1;
}
