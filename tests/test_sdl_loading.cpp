// SDL is loaded only when a window or the sound card is wanted; where it cannot be loaded the show goes on
// as it does when a window cannot open or there is no sound card.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "testkit.h"

namespace {

// A folder whose libSDL2-2.0.so.0 is found first and is no library at all.
std::string unloadable_sdl(void) {
  std::string dir = make_temp_dir();
  std::ofstream(dir + "/libSDL2-2.0.so.0").put('\0');
  return dir;
}

TEST(SdlUnloadable, TheWindowSaysWhyInOneLineAndTheShowPlaysUnseen) {
  std::string libs = unloadable_sdl(), dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  run_result r = run_program({"env", "LD_LIBRARY_PATH=" + libs, "DISPLAY=:0", "timeout", "-s", "TERM", "2",
                              MODE13_BINARY, "--data", dir, "--display", "window"});
  EXPECT_EQ(r.status, 124) << r.err;  // ended by timeout's SIGTERM, long after the mode switch
  const std::string start = "mode13: cannot open a window (" + libs + "/libSDL2-2.0.so.0: ";
  const std::string end = "): the show plays unseen, on the real clock\n";
  EXPECT_EQ(r.err.compare(0, start.size(), start), 0) << r.err;
  ASSERT_GE(r.err.size(), end.size());
  EXPECT_EQ(r.err.compare(r.err.size() - end.size(), end.size(), end), 0) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST(SdlUnloadable, TheSoundIsSilenceWithoutAMessage) {
  std::string libs = unloadable_sdl(), dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  run_result r = run_mode13({"--data", dir, "--display", "none"}, "\x1b", {"LD_LIBRARY_PATH=" + libs});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
