// The player's parts that need no display: the terminal's keys, the screenshot's name, its options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame.h"
#include "record/screenshot.h"
#include "terminal/term_keys.h"
#include "testkit.h"

namespace {

// collect has no parameter for a destination, so the commands reach the running test through this
// pointer. Each test must aim it at its own vector before the first feed or tick; once that test
// returns, it points at a vector that is gone.
std::vector<player_command> *emitted;
void collect(player_command c) { emitted->push_back(c); }

struct keys_case {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores, as GoogleTest requires.
  const char *name;
  std::vector<std::string> reads;  // what each read from the terminal gave, 1 ms apart
  std::vector<player_command> keys;
};

// GoogleTest calls this to show a parameter, which gives a readable name in place of the struct's
// raw bytes.
void PrintTo(const keys_case &c, std::ostream *os) { *os << c.name; }

class TerminalKeys : public ::testing::TestWithParam<keys_case> {};

// Whatever way the bytes come in, each key is one command; an Escape is the Escape key only once nothing
// has followed it for a while.
TEST_P(TerminalKeys, EachKeyIsOneCommand) {
  const keys_case &c = GetParam();
  std::vector<player_command> got;
  emitted = &got;
  term_key_reader reader;
  // The clock is only this number, in milliseconds, so the waits are exact and the test never
  // sleeps.
  double now = 0;
  for (const std::string &r : c.reads) {
    term_keys_feed(&reader, r.data(), r.size(), now, collect);
    // Ticking after each read shows that a pending Escape survives a short gap: with "\x1b", "[",
    // "6", "~" fed at 0, 1, 2 and 3, the tick at 0 must not emit PLAYER_QUIT.
    term_keys_tick(&reader, now, collect);
    now += 1;
  }
  // An Escape still pending has now outlasted its wait: one fed at 0 leaves now at 1, and this
  // tick comes at 1 + TERM_ESCAPE_WAIT_MS.
  term_keys_tick(&reader, now + TERM_ESCAPE_WAIT_MS, collect);
  EXPECT_EQ(got, c.keys);
}

// An unknown sequence must be swallowed up to its final byte: in "\x1b[99~" the digits may not
// come out as two PLAYER_VOLUME_DOWN, the command a plain 9 gives. In "\x1bm" the m cannot
// continue a sequence, so both keys count, Escape first.
INSTANTIATE_TEST_SUITE_P(
    Sequences, TerminalKeys,
    ::testing::Values(keys_case{"letters",
                                {"q p.,m90sih"},
                                {PLAYER_QUIT, PLAYER_PAUSE, PLAYER_PAUSE, PLAYER_STEP_ON, PLAYER_STEP_BACK, PLAYER_MUTE,
                                 PLAYER_VOLUME_DOWN, PLAYER_VOLUME_UP, PLAYER_SCREENSHOT, PLAYER_FIGURES, PLAYER_HELP}},
                      keys_case{"unbound_bytes_are_nothing", {"xyz\r\n\x7f"}, {}},
                      keys_case{"arrows",
                                {"\x1b[C\x1b[D\x1b[A\x1b[B"},
                                {PLAYER_SEEK_ON_1, PLAYER_SEEK_BACK_1, PLAYER_SEEK_ON_5, PLAYER_SEEK_BACK_5}},
                      keys_case{"application_mode_arrows_home_and_f1",
                                {"\x1bOC\x1bOD\x1bOH\x1bOP"},
                                {PLAYER_SEEK_ON_1, PLAYER_SEEK_BACK_1, PLAYER_HOME, PLAYER_HELP}},
                      keys_case{"pages_home_and_function_keys",
                                {"\x1b[6~\x1b[5~\x1b[H\x1b[1~\x1b[7~\x1b[11~\x1b[24~"},
                                {PLAYER_NEXT_PART, PLAYER_PREVIOUS_PART, PLAYER_HOME, PLAYER_HOME, PLAYER_HOME,
                                 PLAYER_HELP, PLAYER_SCREENSHOT}},
                      keys_case{"a_modifier_is_read_past", {"\x1b[1;5C"}, {PLAYER_SEEK_ON_1}},
                      keys_case{"a_sequence_split_over_reads", {"\x1b", "[", "6", "~"}, {PLAYER_NEXT_PART}},
                      keys_case{"escape_alone_after_its_wait", {"\x1b"}, {PLAYER_QUIT}},
                      keys_case{"escape_then_a_key", {"\x1bm"}, {PLAYER_QUIT, PLAYER_MUTE}},
                      keys_case{"unknown_sequences_are_dropped", {"\x1b[99~\x1b[Zq"}, {PLAYER_QUIT}}),
    [](const ::testing::TestParamInfo<keys_case> &i) { return std::string(i.param.name); });

// A lone Escape waits for what may follow it, and no longer than its wait.
TEST(TerminalKeysTiming, AnEscapeIsTheKeyOnlyAfterItsWait) {
  std::vector<player_command> got;
  emitted = &got;
  term_key_reader reader;
  // Fed at 100 rather than 0, so the wait has to be measured from the Escape's arrival.
  term_keys_feed(&reader, "\x1b", 1, 100, collect);
  term_keys_tick(&reader, 100 + TERM_ESCAPE_WAIT_MS - 1, collect);
  EXPECT_TRUE(got.empty()) << "taken for the Escape key before the rest of a sequence could come";
  // The limit is inclusive: the key is due at exactly the full wait, one millisecond after the
  // tick that gave nothing.
  term_keys_tick(&reader, 100 + TERM_ESCAPE_WAIT_MS, collect);
  EXPECT_EQ(got, std::vector<player_command>{PLAYER_QUIT});
}

TEST(ScreenshotName, SaysTheSceneAndFrameOrThePicture) {
  // The frame number is padded to four digits, 123 becoming 0123.
  EXPECT_EQ(screenshot_name("wave_plaid", 123), "mode13-wave_plaid-0123.png");
  EXPECT_EQ(screenshot_name("rotozoom", 0), "mode13-rotozoom-0000.png");
  // FRAME_PICTURE stands in place of a frame number: the name then gets "picture-" and loses its
  // .tga.
  EXPECT_EQ(screenshot_name("griits.tga", FRAME_PICTURE), "mode13-picture-griits.png");
}

// The player's options are refused where no show is watched, as other mismatches are: one line, status 2.
TEST(PlayerOptions, OnlyForAShowThatPlaysLive) {
  // The first five pair a player option with --headless or a recording, in either order; the rest
  // are bad values, refused with no such partner.
  const std::vector<std::vector<std::string>> refused = {
      {"--loop", "--headless"},
      {"--headless", "--volume", "50"},
      {"--mute", "--record", "x.mkv"},
      {"--vsync", "off", "--wav", "x.wav"},
      {"--screenshot-dir", ".", "--headless"},
      {"--volume", "101"},
      {"--volume", "-1"},
      {"--volume", "5.5"},
      {"--vsync", "maybe"},
      {"--loop=yes"},
  };
  for (const auto &args : refused) {
    run_result r = run_mode13(args);
    EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
    EXPECT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.compare(0, 8, "mode13: "), 0) << r.err;
  }
  run_result r = run_mode13({"--headless", "--loop"});
  // The message leads with the player option, although --headless came first on the command line.
  EXPECT_EQ(r.err,
            "mode13: --loop is for a show that plays as it is watched: it cannot go with --headless "
            "(see mode13 --help)\n");
}

TEST(PlayerOptions, HelpListsTheKeysAndOptions) {
  run_result r = run_mode13({"--help"});
  ASSERT_EQ(r.status, 0);
  for (const char *o :
       {"--loop", "--volume", "--mute", "--vsync", "--screenshot-dir", "Space", "Page Down", "Home", "F12", "F1", "Escape"})
    EXPECT_NE(r.out.find(o), std::string::npos) << o;
}

}  // namespace
