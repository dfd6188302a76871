// The program as a user runs it: the command line, the Escape check, the running order and its trace.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <sstream>

#include "testkit.h"

// A trace line word by word, each line held to have all five.
struct trace_words {
  std::string what;  // "picture" or a scene name
  std::string arg;   // file name or frame number
  std::string fb, pal;
  double ms;
};

static std::vector<trace_words> trace_words_of(const std::string &text) {
  std::vector<trace_words> out;
  for (const auto &line : lines_of(text)) {
    std::istringstream s(line);
    trace_words t;
    s >> t.what >> t.arg >> t.fb >> t.pal >> t.ms;
    EXPECT_FALSE(s.fail()) << line;
    out.push_back(t);
  }
  return out;
}

static std::string crc_hex(const uint8_t *p, size_t n) {
  char buf[9];
  // Padding to eight digits keeps leading zeros, without which the text would not match the trace;
  // buf has room for them and the terminator.
  std::snprintf(buf, sizeof buf, "%08lx", crc32(crc32(0L, Z_NULL, 0), p, uInt(n)));
  return buf;
}

class Show : public ::testing::Test {
 protected:
  std::string dir;
  // Each test gets its own folder, so one that removes a picture leaves the others alone.
  void SetUp() override {
    dir = make_temp_dir();
    write_test_pictures(dir);
    write_test_module(dir);
  }
  run_result headless(std::vector<std::string> extra = {}, const std::string &input = "") {
    // The trace goes to standard output, so r.out holds the trace and r.err only messages.
    std::vector<std::string> args = {"--headless", "--data", dir, "--trace", "-"};
    args.insert(args.end(), extra.begin(), extra.end());
    return run_mode13(args, input);
  }
};

TEST_F(Show, PicturesComeInOrderWithTheirHolds) {
  auto r = headless();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  auto trace = trace_words_of(r.out);
  std::vector<std::string> pictures;
  double holds = 0, frames = 0;
  for (const auto &t : trace) {
    if (t.what == "picture") {
      // Each earlier picture held 1000 ms, the second one 1000 ms more; each scene frame took 1000/70 ms.
      EXPECT_NEAR(t.ms, holds + frames * 1000.0 / 70.0, 0.0005) << t.arg;
      pictures.push_back(t.arg);
      holds += pictures.size() == 2 ? 2000 : 1000;
    } else {
      frames++;
    }
  }
  EXPECT_EQ(pictures, (std::vector<std::string>{"pressent.tga", "untitled.tga", "nut.tga", "griits.tga"}));
}

TEST_F(Show, TraceChecksumsAreThoseOfTheScreenAndPalette) {
  auto r = headless();
  auto trace = trace_words_of(r.out);
  ASSERT_FALSE(trace.empty());
  auto file = test_picture(1);
  std::vector<uint8_t> screen(64000), dac(768);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) screen[y * 320 + x] = file[786 + (199 - y) * 320 + x];
  for (int n = 0; n < 256; n++) {
    dac[3 * n] = file[18 + 3 * n + 2] >> 2;
    dac[3 * n + 1] = file[18 + 3 * n + 1] >> 2;
    dac[3 * n + 2] = file[18 + 3 * n] >> 2;
  }
  EXPECT_EQ(trace[0].what + " " + trace[0].arg, "picture pressent.tga");
  EXPECT_EQ(trace[0].fb, crc_hex(screen.data(), screen.size()));
  EXPECT_EQ(trace[0].pal, crc_hex(dac.data(), dac.size()));
  EXPECT_EQ(lines_of(r.out)[0].substr(lines_of(r.out)[0].size() - 6), " 0.000");
}

TEST_F(Show, EscapeWaitingEndsItBeforeAnythingIsShown) {
  auto r = headless({}, "\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

TEST_F(Show, AnyOtherKeyIsUsedUpAndTheShowRuns) {
  // In the last case only the q is used up before the show starts, so the Escape behind it does
  // not end it and the status is still 1.
  for (const char *keys : {"x", "\r", "\n", "q\x1b"}) {
    auto r = headless({}, keys);
    EXPECT_EQ(r.status, keys[0] == 27 ? 0 : 1) << int(keys[0]);
  }
}

// A picture that cannot be read whole is said in one line, once however often it is read (nut.tga is read
// twice), and the show goes on with what the buffer holds, ending as a show does. Made into a recording, a
// WAV or frames, it is complete but not what the data should have given: status 4.
TEST_F(Show, ABrokenPictureIsSaidOnceAndTheShowGoesOn) {
  std::vector<uint8_t> whole = test_picture(3), random(64786), with_id = whole;
  for (size_t i = 0; i < random.size(); i++) random[i] = uint8_t(i * 2654435761u >> 24);
  with_id[0] = 5;  // an image ID announced: everything is taken five bytes early
  const struct {
    const char *what;
    std::optional<std::vector<uint8_t>> bytes;  // none: no file
    const char *line;
  } cases[] = {
      {"missing", std::nullopt, "mode13: cannot open nut.tga: No such file or directory"},
      {"empty", std::vector<uint8_t>{}, "mode13: nut.tga is empty"},
      {"cut short", std::vector<uint8_t>(whole.begin(), whole.begin() + 40000),
       "mode13: nut.tga is cut short: 40000 of its 64786 bytes"},
      {"not a picture", random, "mode13: nut.tga is not a 320x200 TGA picture of 256 colours"},
      {"another header", with_id, "mode13: nut.tga is not a 320x200 TGA picture of 256 colours"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir + "/nut.tga");
    if (c.bytes) write_file(dir + "/nut.tga", *c.bytes);
    auto r = headless();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(c.line) + "\n");
    int pictures = 0;
    for (const auto &t : trace_words_of(r.out)) pictures += t.what == "picture";
    EXPECT_EQ(pictures, 4);
    // As outputs of the show: complete, status 4, the same line once.
    for (const std::vector<std::string> &output : {std::vector<std::string>{"--wav", dir + "/show.wav"},
                                                   std::vector<std::string>{"--frames", dir + "/frames"}}) {
      auto made = headless(output);
      EXPECT_EQ(made.status, 4) << output[0];
      EXPECT_EQ(made.err, std::string(c.line) + "\n") << output[0];
      EXPECT_TRUE(std::filesystem::exists(output[1])) << output[0];
    }
  }
}

TEST(CommandLine, BadOptionsStopBeforeAnything) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},        {"--fps", "0"}, {"--fps", "abc"}, {"--fps"},   {"--fps="},
      {"--headless=yes"}, {"play"},       {"--data"},       {"--trace"}, {"-x"},
  };
  for (const auto &args : cases) {
    auto r = run_mode13(args);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.out, "") << args[0];
    auto err = lines_of(r.err);
    ASSERT_EQ(err.size(), 1u) << args[0];
    // rfind from position 0 can only match at the start, so this asks for the prefix.
    EXPECT_EQ(err[0].rfind("mode13: ", 0), 0u) << err[0];
    EXPECT_NE(err[0].find("--help"), std::string::npos) << err[0];
  }
}

// A name that begins with '-' is an option whose value was left out far more often than a file: it is
// refused with the spelling that names such a file, and nothing is made under it. "-" alone is standard output.
TEST(CommandLine, FileOptionsTakeNoOptionAsTheirValue) {
  std::string dir = make_temp_dir();
  for (std::string option : {"--data", "--trace", "--frames", "--record", "--wav", "--screenshot-dir"}) {
    const struct {
      std::vector<std::string> args;
      std::string value;
    } cases[] = {{{option, "--headless"}, "--headless"}, {{option + "=-x.mkv"}, "-x.mkv"}};
    for (const auto &c : cases) {
      std::vector<std::string> argv = {"env", "-C", dir, MODE13_BINARY};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      argv.push_back("--headless");  // taken as a name, the show would play in full
      auto r = run_program(argv);
      EXPECT_EQ(r.status, 2) << option;
      EXPECT_EQ(r.err, "mode13: " + option + " needs a name, and '" + c.value +
                           "' looks like an option: for a name that begins with '-', write ./" + c.value +
                           " (see mode13 --help)\n");
      EXPECT_TRUE(std::filesystem::is_empty(dir)) << option;
    }
  }
}

TEST(CommandLine, HelpAndVersion) {
  auto help = run_mode13({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  for (const char *opt : {"--data", "--headless", "--fps", "--unpaced", "--trace", "--frames", "--version"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << opt;
  auto version = run_mode13({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("mode13 ", 0), 0u);
}

TEST(CommandLine, UnwritableTraceIsAnErrorBeforeTheShow) {
  // The folder does not exist, so the trace cannot be opened; status 2 sets this apart from a show
  // that was played.
  auto r = run_mode13({"--headless", "--trace", "/nonexistent-folder/trace.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(lines_of(r.err).size(), 1u);
}

TEST_F(Show, FramesAreWrittenAsPalettePngs) {
  std::string frames = dir + "/frames";
  auto r = headless({"--frames", frames});
  ASSERT_EQ(r.status, 1);
  // Every trace line stands for one shown frame and so for one PNG.
  size_t lines = lines_of(r.out).size(), pngs = 0;
  for (auto &e : std::filesystem::directory_iterator(frames)) pngs += e.path().extension() == ".png";
  EXPECT_EQ(pngs, lines);
  png_frame frame;
  ASSERT_TRUE(read_frame(frames + "/00000.png", &frame));
  auto file = test_picture(1);
  // The first row in the file is the bottom one on the screen, row 199.
  EXPECT_EQ(frame.indices[199 * 320 + 5], file[786 + 5]);
  for (int n : {0, 1, 100, 255}) {
    int red6 = file[18 + 3 * n + 2] >> 2;
    // Six bits are widened to eight by repeating the top two at the bottom, so that 0 stays 0 and
    // 63 becomes 255; 32 gives 128 + 2 = 130.
    EXPECT_EQ(frame.palette[n][0], (red6 << 2) | (red6 >> 4)) << n;
  }
  EXPECT_EQ(frame.palette[0][1], 255);  // green byte 255 -> 63 -> 255 again
}
