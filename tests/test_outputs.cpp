// The outputs as the program meets them: a full disk or a file-size limit while the trace, the frames or a
// recording is written, a reader of the trace that goes away, and output names that are no plain file or
// that name a data file or another output. Each case runs the program as a user does.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "testkit.h"

namespace fs = std::filesystem;

namespace {

bool have_ffmpeg(void) { return on_path("ffmpeg"); }

std::string show_folder(void) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  write_test_module(dir);
  return dir;
}

// "@" in a case stands for its folder.
std::string in(const std::string &dir, const std::string &text) {
  std::string s = text;
  for (size_t at = s.find('@'); at != std::string::npos; at = s.find('@', at + dir.size())) s.replace(at, 1, dir);
  return s;
}
std::vector<std::string> in(const std::string &dir, const std::vector<std::string> &args) {
  std::vector<std::string> v;
  for (const auto &a : args) v.push_back(in(dir, a));
  return v;
}

// mode13 run by the shell: `before` runs first (a ulimit), `redirect` applies to mode13 (">/dev/full").
run_result shell_run(const std::string &before, const std::vector<std::string> &args, const std::string &redirect = "",
                     const std::vector<std::string> &env = {}) {
  std::vector<std::string> argv = {"sh", "-c", before + "exec \"$0\" \"$@\" " + redirect, MODE13_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(argv, "", env);
}

// A file-size limit of this many bytes: POSIX sh counts ulimit -f in blocks of 512.
std::string size_limit(long bytes) { return "ulimit -f " + std::to_string(bytes / 512) + "; "; }

// What a folder holds, name by name: the type and size of each entry, and what a symbolic link points to.
std::map<std::string, std::string> listing(const std::string &dir) {
  std::map<std::string, std::string> m;
  for (auto &e : fs::directory_iterator(dir)) {
    struct stat st;
    lstat(e.path().c_str(), &st);
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_size);
    if (S_ISLNK(st.st_mode)) what += " -> " + fs::read_symlink(e.path()).string();
    m[e.path().filename().string()] = what;
  }
  return m;
}

std::vector<std::string> hidden_files(const std::string &dir) {
  std::vector<std::string> v;
  for (auto &e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') v.push_back(e.path().filename().string());
  return v;
}

const std::vector<uint8_t> earlier_bytes = {'a', 'n', ' ', 'e', 'a', 'r', 'l', 'i', 'e', 'r', ' ', 'f', 'i', 'l', 'e'};

// An output that fails while the show writes it.
struct failing_output {
  const char *name;
  std::vector<std::string> args;
  long limit;            // the largest file the show may write, in bytes; 0 for no limit
  const char *redirect;  // standard output, as the shell gives it
  const char *line;      // the one line on standard error, a regular expression after "@" is replaced
  const char *earlier;   // a file that is there before the show and must be there unchanged after, or null
  const char *gone;      // a file that must not be there after, or null
  bool needs_ffmpeg;
};

void PrintTo(const failing_output &c, std::ostream *os) { *os << c.name; }

const failing_output failing_outputs[] = {
    {"wav_too_large",
     {"--data", "@", "--wav", "@/show.wav"},
     1 << 20,
     "",
     "mode13: cannot write @/show.wav: File too large",
     "@/show.wav",
     nullptr,
     false},
    {"trace_on_a_full_device",
     {"--headless", "--data", "@", "--trace", "/dev/full"},
     0,
     "",
     "mode13: cannot write /dev/full: No space left on device",
     nullptr,
     nullptr,
     false},
    {"trace_on_a_full_standard_output",
     {"--headless", "--data", "@", "--trace", "-"},
     0,
     ">/dev/full",
     "mode13: cannot write standard output: No space left on device",
     nullptr,
     nullptr,
     false},
    // The trace is written where it can be followed while the show plays: a trace that fails goes.
    {"trace_too_large",
     {"--headless", "--data", "@", "--trace", "@/trace"},
     20000,
     "",
     "mode13: cannot write @/trace: File too large",
     nullptr,
     "@/trace",
     false},
    {"frame_too_large",
     {"--headless", "--data", "@", "--frames", "@/frames"},
     32768,
     "",
     "mode13: cannot write @/frames/[0-9]{5}\\.png: File too large",
     nullptr,
     nullptr,
     false},
    {"mkv_too_large",
     {"--data", "@", "--record", "@/show.mkv"},
     1 << 20,
     "",
     "mode13: cannot write @/show\\.mkv: ffmpeg: .*File too large",
     nullptr,
     "@/show.mkv",
     true},
    {"mp4_too_large",
     {"--data", "@", "--record", "@/show.mp4"},
     1 << 20,
     "",
     "mode13: cannot write @/show\\.mp4: ffmpeg: .*File too large",
     "@/show.mp4",
     nullptr,
     true},
};

class FailingOutput : public ::testing::TestWithParam<failing_output> {};

TEST_P(FailingOutput, EndsWith3AndOneLineAndLeavesNoPartialFile) {
  const failing_output &c = GetParam();
  if (c.needs_ffmpeg && !have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = show_folder();
  if (c.earlier) write_file(in(dir, c.earlier), earlier_bytes);
  run_result r = shell_run(c.limit ? size_limit(c.limit) : "", in(dir, c.args), c.redirect);
  EXPECT_EQ(r.status, 3) << r.err;
  auto err = lines_of(r.err);
  ASSERT_EQ(err.size(), 1u) << r.err;
  EXPECT_TRUE(std::regex_match(err[0], std::regex(in(dir, c.line)))) << err[0];
  if (c.earlier) {
    EXPECT_EQ(read_file(in(dir, c.earlier)), earlier_bytes);
  }
  if (c.gone) {
    EXPECT_FALSE(fs::exists(in(dir, c.gone)));
  }
  EXPECT_EQ(hidden_files(dir), std::vector<std::string>{});
  if (fs::exists(dir + "/frames")) {
    // The frames written before the one that failed stay, each of them whole.
    EXPECT_EQ(hidden_files(dir + "/frames"), std::vector<std::string>{});
    for (auto &e : fs::directory_iterator(dir + "/frames")) {
      png_frame f;
      EXPECT_TRUE(read_frame(e.path().string(), &f)) << e.path();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FailingOutput, ::testing::ValuesIn(failing_outputs),
                         [](const ::testing::TestParamInfo<failing_output> &i) { return std::string(i.param.name); });

// ffmpeg 5.1 exits with status 0 when it cannot write the end of its file, having said so at -loglevel error:
// what it says counts as a failure, not only its status.
TEST(FailingOutputs, AnEncoderThatComplainsFailsTheRecordingWhateverItsStatus) {
  std::string dir = show_folder(), bin = dir + "/bin";
  fs::create_directory(bin);
  // The audio is read in the background: sh gives a background command /dev/null for its standard input.
  const std::string script =
      "#!/bin/sh\n"
      "cat <&3 >/dev/null & cat >/dev/null; wait\n"
      "echo 'Error writing trailer of out: No space left on device' >&2\n"
      "exit 0\n";
  write_file(bin + "/ffmpeg", std::vector<uint8_t>(script.begin(), script.end()));
  chmod((bin + "/ffmpeg").c_str(), 0755);
  write_file(dir + "/show.mkv", earlier_bytes);
  const char *path = std::getenv("PATH");
  run_result r = run_mode13({"--data", dir, "--record", dir + "/show.mkv"}, "",
                            {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, "mode13: cannot write " + dir +
                       "/show.mkv: ffmpeg: Error writing trailer of out: No space left on device\n");
  EXPECT_EQ(read_file(dir + "/show.mkv"), earlier_bytes);
  EXPECT_EQ(hidden_files(dir), std::vector<std::string>{});
}

// A folder for frames that exists but cannot be written is found out before the show starts.
TEST(FailingOutputs, AFramesFolderThatCannotBeWrittenIsRefusedWithItsReason) {
  std::string dir = show_folder();
  fs::create_directory(dir + "/frames");
  chmod((dir + "/frames").c_str(), 0555);
  std::vector<std::string> args = {"--headless", "--data", dir, "--frames", dir + "/frames", "--trace", "-"};
  run_result r;
  if (geteuid() == 0) {
    // Permissions do not stop root: the show runs as nobody, in folders nobody may read.
    if (!on_path("setpriv")) GTEST_SKIP() << "running as root without setpriv";
    chmod(dir.c_str(), 0755);
    std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", MODE13_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    r = run_program(argv);
  } else {
    r = run_mode13(args);
  }
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mode13: cannot write " + dir + "/frames: Permission denied\n");
  EXPECT_EQ(r.out, "");  // not one frame was shown
  EXPECT_TRUE(fs::is_empty(dir + "/frames"));
}

// A reader of the trace that goes away (`mode13 --trace - | head -1`) is no failure: the write meets EPIPE and
// the show ends at once, quietly, with 141 (EndingSignals has the trace alone), and its way out leaves no
// recording, whether SIGPIPE was ignored for the encoder or not.
struct gone_reader {
  const char *name;
  std::vector<std::string> args;
  const char *gone;  // a recording that must not be there after
  bool needs_ffmpeg;
};

void PrintTo(const gone_reader &c, std::ostream *os) { *os << c.name; }

const gone_reader gone_readers[] = {
    {"with_a_wav", {"--data", "@", "--trace", "-", "--wav", "@/show.wav"}, "@/show.wav", false},
    {"with_a_video", {"--data", "@", "--trace", "-", "--record", "@/show.mkv"}, "@/show.mkv", true},
};

class GoneReader : public ::testing::TestWithParam<gone_reader> {};

TEST_P(GoneReader, EndsTheShowQuietlyWith141) {
  const gone_reader &c = GetParam();
  if (c.needs_ffmpeg && !have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  std::string dir = show_folder();
  std::vector<std::string> argv = {"sh", "-c", "{ \"$0\" \"$@\"; echo \"status $?\" >&2; } | head -n 1", MODE13_BINARY};
  for (const auto &a : in(dir, c.args)) argv.push_back(a);
  run_result r = run_program(argv);
  EXPECT_EQ(lines_of(r.out).size(), 1u);
  EXPECT_EQ(r.err, "status 141\n");
  if (c.gone) {
    EXPECT_FALSE(fs::exists(in(dir, c.gone)));
  }
  EXPECT_EQ(hidden_files(dir), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Kinds, GoneReader, ::testing::ValuesIn(gone_readers),
                         [](const ::testing::TestParamInfo<gone_reader> &i) { return std::string(i.param.name); });

// Output names that would destroy something are refused before the show starts, and nothing changes.
struct refused_output {
  const char *name;
  std::function<bool(const std::string &dir)> make;  // what is there first; false if it cannot be made here
  std::vector<std::string> args;
  const char *redirect;
  const char *line;
};

void PrintTo(const refused_output &c, std::ostream *os) { *os << c.name; }

bool nothing(const std::string &) { return true; }

const refused_output refused_outputs[] = {
    // Not a regular file: the final rename would replace it.
    {"wav_on_a_fifo",
     [](const std::string &d) { return mkfifo((d + "/out.wav").c_str(), 0644) == 0; },
     {"--wav", "@/out.wav"},
     "",
     "mode13: cannot write @/out.wav: not a regular file"},
    // A copy of /dev/null, where one may be made (as root): on the system's own a failure would cost too much.
    {"wav_on_a_device",
     [](const std::string &d) { return mknod((d + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
     {"--wav", "@/null"},
     "",
     "mode13: cannot write @/null: not a regular file"},
    {"wav_on_a_symbolic_link",
     [](const std::string &d) {
       write_file(d + "/real.wav", earlier_bytes);
       fs::create_symlink("real.wav", d + "/link.wav");
       return true;
     },
     {"--wav", "@/link.wav"},
     "",
     "mode13: cannot write @/link.wav: a symbolic link (name the file itself)"},
    {"video_on_a_fifo",
     [](const std::string &d) { return mkfifo((d + "/show.mkv").c_str(), 0644) == 0; },
     {"--record", "@/show.mkv"},
     "",
     "mode13: cannot write @/show.mkv: not a regular file"},
    {"video_on_a_folder",
     [](const std::string &d) { return fs::create_directory(d + "/show.mkv"); },
     {"--record", "@/show.mkv"},
     "",
     "mode13: cannot write @/show.mkv: not a regular file"},
    // The same file as another output, however it is spelled.
    {"video_and_wav",
     nothing,
     {"--record", "@/same.mkv", "--wav", "@/same.mkv"},
     "",
     "mode13: --wav @/same.mkv is the same file as --record @/same.mkv"},
    {"video_and_wav_spelled_apart",
     nothing,
     {"--record", "@/same.mkv", "--wav", "@/./same.mkv"},
     "",
     "mode13: --wav @/./same.mkv is the same file as --record @/same.mkv"},
    {"trace_and_wav_hard_linked",
     [](const std::string &d) {
       write_file(d + "/a.wav", earlier_bytes);
       fs::create_hard_link(d + "/a.wav", d + "/b");
       return true;
     },
     {"--trace", "@/b", "--wav", "@/a.wav"},
     "",
     "mode13: --wav @/a.wav is the same file as --trace @/b"},
    {"frames_and_wav",
     nothing,
     {"--frames", "@/out", "--wav", "@/out"},
     "",
     "mode13: --wav @/out is the same file as --frames @/out"},
    {"trace_as_a_frame",
     [](const std::string &d) { return fs::create_directory(d + "/frames"); },
     {"--frames", "@/frames", "--trace", "@/frames/00003.png"},
     "",
     "mode13: --trace @/frames/00003.png is a frame of --frames @/frames"},
    // A data file, read after the outputs are opened.
    {"trace_on_the_module",
     nothing,
     {"--trace", "@/piisi.s3m"},
     "",
     "mode13: --trace @/piisi.s3m is the data file piisi.s3m"},
    {"trace_through_a_link_to_a_picture",
     [](const std::string &d) {
       fs::create_symlink("nut.tga", d + "/t");
       return true;
     },
     {"--trace", "@/t"},
     "",
     "mode13: --trace @/t is the data file nut.tga"},
    {"trace_on_a_missing_picture",
     [](const std::string &d) { return fs::remove(d + "/griits.tga"); },
     {"--trace", "@/griits.tga"},
     "",
     "mode13: --trace @/griits.tga is the data file griits.tga"},
    {"wav_on_a_picture",
     nothing,
     {"--wav", "@/untitled.tga"},
     "",
     "mode13: --wav @/untitled.tga is the data file untitled.tga"},
    {"trace_and_wav_both_on_standard_output",
     nothing,
     {"--trace", "-", "--wav", "-"},
     "",
     "mode13: --wav - (standard output) is the same file as --trace - (standard output)"},
    {"standard_output_on_the_module",
     nothing,
     {"--trace", "-"},
     ">>@/piisi.s3m",
     "mode13: --trace - (standard output) is the data file piisi.s3m"},
};

class RefusedOutput : public ::testing::TestWithParam<refused_output> {};

TEST_P(RefusedOutput, IsRefusedBeforeTheShowAndChangesNothing) {
  const refused_output &c = GetParam();
  std::string dir = show_folder();
  if (!c.make(dir)) GTEST_SKIP() << "cannot make it here";
  std::map<std::string, std::vector<uint8_t>> data;
  for (const char *f : {"piisi.s3m", "pressent.tga", "untitled.tga", "nut.tga", "griits.tga", "real.wav", "a.wav"})
    data[f] = read_file(dir + "/" + f);
  auto before = listing(dir);
  std::vector<std::string> args = {"--data", dir};
  for (const auto &a : in(dir, c.args)) args.push_back(a);
  run_result r = shell_run("", args, in(dir, c.redirect));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, in(dir, c.line) + "\n");
  EXPECT_EQ(listing(dir), before);
  for (const auto &[f, bytes] : data) EXPECT_EQ(read_file(dir + "/" + f), bytes) << f;
}

INSTANTIATE_TEST_SUITE_P(Kinds, RefusedOutput, ::testing::ValuesIn(refused_outputs),
                         [](const ::testing::TestParamInfo<refused_output> &i) { return std::string(i.param.name); });

// The data files the show finds by itself, beside the program (data/), are guarded as those of --data.
TEST(RefusedOutputs, ADataFileFoundBesideTheProgramIsGuardedToo) {
  std::string dir = make_temp_dir(), empty = make_temp_dir();
  fs::create_directory(dir + "/data");
  write_test_pictures(dir + "/data");
  write_test_module(dir + "/data");
  fs::copy_file(MODE13_BINARY, dir + "/mode13");
  auto module = read_file(dir + "/data/piisi.s3m");
  run_result r = run_program({"sh", "-c", "cd \"$1\" && exec \"$0\" --headless --trace \"$2\"", dir + "/mode13", empty,
                              dir + "/data/piisi.s3m"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "mode13: --trace " + dir + "/data/piisi.s3m is the data file piisi.s3m\n");
  EXPECT_EQ(read_file(dir + "/data/piisi.s3m"), module);
}

// What may be written to: a trace to anything that takes it; a WAV over a file, which keeps its permissions.
TEST(OutputsAllowed, ATraceMayGoToADevice) {
  std::string dir = show_folder();
  run_result r = run_mode13({"--headless", "--data", dir, "--trace", "/dev/null"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
}

TEST(OutputsAllowed, AReplacedFileKeepsItsPermissions) {
  std::string dir = show_folder();
  for (mode_t mode : {0600, 0664}) {
    SCOPED_TRACE(mode);
    write_file(dir + "/show.wav", earlier_bytes);
    chmod((dir + "/show.wav").c_str(), mode);
    run_result r = run_mode13({"--data", dir, "--wav", dir + "/show.wav"});
    ASSERT_EQ(r.status, 0) << r.err;  // a complete recording
    struct stat st;
    ASSERT_EQ(stat((dir + "/show.wav").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
    EXPECT_GT(st.st_size, 58);
  }
}

// Started with standard error closed (2>&-), the first file opened would take its descriptor: the line about
// a missing picture must go nowhere, not into the trace or the WAV.
TEST(OutputsAllowed, NoMessageLandsInAnOutputWhenStandardErrorIsClosed) {
  std::string dir = show_folder();
  fs::remove(dir + "/nut.tga");
  run_result r = shell_run("", {"--data", dir, "--trace", dir + "/trace", "--wav", dir + "/show.wav"}, "2>&-");
  EXPECT_EQ(r.status, 4);  // what the broken data gives, said nowhere
  std::string trace = read_text(dir + "/trace"), wav = read_text(dir + "/show.wav");
  EXPECT_EQ(lines_of(trace).size(), 984u);
  EXPECT_EQ(trace.find("mode13"), std::string::npos);
  EXPECT_EQ(wav.find("mode13"), std::string::npos);
}

// A run that ends before its first frame leaves an earlier trace of that name as it was, unless it ended as
// a show does (Escape at the start), whose trace is empty.
TEST(OutputsAllowed, AnEarlierTraceIsEmptiedOnlyByARunThatTracesIt) {
  const struct {
    const char *what;
    std::vector<std::string> args;
    const char *typed;
    int status;
    bool kept;
  } cases[] = {
      {"no data", {"--data", "@/nowhere"}, "", 255, true},
      {"a recording that cannot start", {"--data", "@", "--record", "@/show.avi"}, "", 2, true},
      {"Escape at the start", {"--data", "@"}, "\x1b", 0, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = show_folder();
    write_file(dir + "/old.trace", earlier_bytes);
    std::vector<std::string> args = in(dir, c.args);
    args.insert(args.end(), {"--headless", "--trace", dir + "/old.trace"});
    run_result r = run_mode13(args, c.typed);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(read_file(dir + "/old.trace"), c.kept ? earlier_bytes : std::vector<uint8_t>{});
  }
}

}  // namespace
