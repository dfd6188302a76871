// Signals, as the real program meets them: the ones that end the show take every shut-down step (terminal,
// recording, encoder), and a stop (Ctrl+Z, SIGSTOP) is a pause that the show clock and the terminal follow.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "terminal_test.h"
#include "testkit.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_clock = std::chrono::steady_clock;

namespace {

const int CAUGHT[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGTSTP, SIGCONT};
// The signals that end the show: those with a meaning (Ctrl+C, the terminal or the reader gone), then those
// whose default would end the process with its files half made and its terminal raw.
const int ENDING[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
const int OTHER_ENDING[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM};

bool wait_for(const std::function<bool()> &done, std::chrono::milliseconds limit) {
  auto end = test_clock::now() + limit;
  while (test_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(2ms);
  }
  return done();
}

std::vector<std::string> complete_lines(const std::string &path) {
  std::ifstream f(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(f, l);)
    if (!f.eof()) lines.push_back(l);  // a line still being written has no newline yet
  return lines;
}

struct run_options {
  bool trace = true;         // --trace to a file of the run's own, before the other arguments
  int out_fd = -1;           // standard output, else a file
  std::vector<int> ignored;  // signals ignored from the start, as nohup leaves them
};

// The program as a shell's job: a process group of its own (so that a stop is not discarded as one of an
// orphaned group, and a signal reaches it alone), every signal at its default, standard input /dev/null.
struct show_run {
  pid_t pid = -1;
  std::string dir, trace, err;
  int exit_code = -1;  // once it has exited
  int killed_by = 0;   // the signal that killed it instead
  bool ended = false;

  explicit show_run(const std::vector<std::string> &args, const run_options &opt = {}) {
    dir = make_temp_dir();
    trace = dir + "/trace";
    err = dir + "/stderr";
    std::string out = dir + "/stdout";
    std::vector<std::string> all = {MODE13_BINARY};
    if (opt.trace) all.insert(all.end(), {"--trace", trace});
    all.insert(all.end(), args.begin(), args.end());
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      for (int sig : CAUGHT) std::signal(sig, SIG_DFL);
      for (int sig : opt.ignored) std::signal(sig, SIG_IGN);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      int in = open("/dev/null", O_RDONLY);
      int o = opt.out_fd >= 0 ? opt.out_fd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(in, 0);
      dup2(o, 1);
      dup2(e, 2);
      std::vector<char *> argv;
      for (auto &a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(MODE13_BINARY, argv.data());
      _exit(127);
    }
    setpgid(pid, pid);
  }
  ~show_run() {
    if (pid > 0 && !ended) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  std::vector<std::string> lines() const { return complete_lines(trace); }
  // Waits until the trace has a line starting with prefix; false if the run ended or time ran out first.
  bool wait_line(const std::string &prefix, std::chrono::milliseconds limit = 30000ms) {
    return wait_for(
        [&] {
          for (const auto &l : lines())
            if (l.compare(0, prefix.size(), prefix) == 0) return true;
          return false;
        },
        limit);
  }
  bool exited(void) {
    if (ended) return true;
    int st;
    if (waitpid(pid, &st, WNOHANG) != pid || WIFSTOPPED(st)) return false;
    ended = true;
    if (WIFEXITED(st)) exit_code = WEXITSTATUS(st);
    if (WIFSIGNALED(st)) killed_by = WTERMSIG(st);
    return true;
  }
  bool wait_exit(std::chrono::milliseconds limit = 10000ms) {
    return wait_for([&] { return exited(); }, limit);
  }
  // Waits until the process has stopped; the signal that stopped it, or 0.
  int wait_stopped(std::chrono::milliseconds limit = 5000ms) {
    int by = 0;
    wait_for(
        [&] {
          int st;
          if (waitpid(pid, &st, WNOHANG | WUNTRACED) == pid && WIFSTOPPED(st)) by = WSTOPSIG(st);
          return by != 0;
        },
        limit);
    return by;
  }
  std::string stderr_text() const { return read_text(err); }
};

// What /proc says of a process: its state letter (0 once it is gone), parent and process group.
struct proc_info {
  char state = 0;
  pid_t ppid = -1, pgid = -1;
};
proc_info proc(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(f, stat);
  proc_info p;
  size_t paren = stat.rfind(')');
  if (paren == std::string::npos) return p;
  std::istringstream rest(stat.substr(paren + 2));
  rest >> p.state >> p.ppid >> p.pgid;
  return p;
}
// Gone, or dead and only waiting to be reaped (by an init that may never do it).
bool gone(pid_t pid) {
  char s = proc(pid).state;
  return s == 0 || s == 'Z' || s == 'X';
}
std::vector<pid_t> children(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto &e : fs::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    pid_t pid = std::stoi(name);
    if (proc(pid).ppid == parent) found.push_back(pid);
  }
  return found;
}

std::vector<std::string> names_in(const std::string &dir) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

bool have_ffmpeg(void) { return on_path("ffmpeg"); }

// ---- Signals that end the show ----

struct ending_case {
  int sig;
  const char *when;  // the trace line to wait for; "" for as soon as the program has started its outputs
};

// Runs the cases at once, each show signalled once its moment has come: it ends at its next tick through its
// way out, with 128 + the signal, and says nothing.
void end_shows(const std::vector<ending_case> &cases) {
  std::vector<std::unique_ptr<show_run>> runs;
  for (size_t i = 0; i < cases.size(); i++)
    runs.push_back(
        std::make_unique<show_run>(std::vector<std::string>{"--display", "none", "--data", show_data_dir()}));
  std::vector<size_t> at_signal(cases.size());
  std::vector<std::thread> signallers;
  for (size_t i = 0; i < cases.size(); i++)
    signallers.emplace_back([&, i] {
      show_run &run = *runs[i];
      if (*cases[i].when)
        run.wait_line(cases[i].when);
      else
        wait_for([&] { return fs::exists(run.trace); }, 10000ms);
      kill(run.pid, cases[i].sig);
      at_signal[i] = run.lines().size();
    });
  for (auto &t : signallers) t.join();
  for (size_t i = 0; i < cases.size(); i++) {
    show_run &run = *runs[i];
    SCOPED_TRACE(std::string(strsignal(cases[i].sig)) + (*cases[i].when ? " in a scene" : " at the start"));
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.killed_by, 0) << "killed, without its way out";
    EXPECT_EQ(run.exit_code, 128 + cases[i].sig);
    EXPECT_EQ(run.stderr_text(), "");
    // Counted in frames from the signal, not in time: a show that ends only with its scene or its hold shows
    // dozens more (70 a second); one that ends at its next frame or tick, at most the one it was showing.
    EXPECT_LE(run.lines().size(), at_signal[i] + 1) << "frames shown after the signal";
  }
}

// At once after the start (the tables being computed, or the first picture at the latest) and in a scene;
// the signals of no meaning of their own in a scene, as a second batch (no more shows at once than before).
TEST(EndingSignals, EndTheShowWithTheirStatusWhereverItIs) {
  std::vector<ending_case> cases, others;
  for (int sig : ENDING)
    for (const char *when : {"", "grey_tunnel 10 "}) cases.push_back({sig, when});
  for (int sig : OTHER_ENDING) others.push_back({sig, "grey_tunnel 10 "});
  end_shows(cases);
  end_shows(others);
}

// `mode13 --trace - | head -1`: the reader goes, the next write meets a closed pipe, and the show ends with
// 141 through its way out instead of being killed by the signal.
TEST(EndingSignals, ATraceReaderThatGoesEndsTheShowWith141) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);  // the show must not hold the reading end itself
  run_options opt;
  opt.trace = false;
  opt.out_fd = fds[1];
  show_run run({"--display", "none", "--data", show_data_dir(), "--trace", "-"}, opt);
  close(fds[1]);
  std::string first;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') first += c;
  close(fds[0]);
  EXPECT_EQ(first.rfind("picture pressent.tga ", 0), 0u) << first;
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.killed_by, 0);
  EXPECT_EQ(run.exit_code, 141);
}

// As under nohup: a signal ignored when the program starts is not taken up. It comes in the first hold,
// whose wait ticks would end the show within the 100 ms looked at.
TEST(EndingSignals, OneIgnoredAtTheStartStaysIgnored) {
  run_options opt;
  opt.ignored = {SIGHUP};
  show_run run({"--display", "none", "--data", show_data_dir()}, opt);
  ASSERT_TRUE(run.wait_line("picture pressent.tga "));
  kill(run.pid, SIGHUP);
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(run.exited()) << "ended by a SIGHUP that nohup ignored";
  kill(run.pid, SIGTERM);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code, 143);
}

// What the kernel says a process's main thread waits in ("0" when it runs).
std::string waiting_in(pid_t pid) { return read_text("/proc/" + std::to_string(pid) + "/wchan"); }

// True once the process handles sig itself.
bool catches(pid_t pid, int sig) {
  for (const auto &line : lines_of(read_text("/proc/" + std::to_string(pid) + "/status")))
    if (line.rfind("SigCgt:", 0) == 0) return std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1;
  return false;
}

// A trace to a FIFO waits for its reader: one that never comes, or one that opens it and never reads. A
// signal meanwhile ends the show with its own status, as anywhere else, and nothing waits on the way out.
TEST(EndingSignals, EndTheShowWhileItsTraceWaitsForAReader) {
  const struct {
    const char *what;
    bool reader;
    int sig;
  } cases[] = {
      {"no reader", false, SIGTERM}, {"no reader", false, SIGINT}, {"a reader that reads nothing", true, SIGTERM}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + strsignal(c.sig));
    stalled_fifo fifo;
    ASSERT_TRUE(fifo.made());
    if (c.reader) {
      ASSERT_TRUE(fifo.open_reader());
    }
    run_options opt;
    opt.trace = false;
    show_run run({"--headless", "--data", show_data_dir(), "--trace", fifo.path()}, opt);
    if (c.reader) {
      ASSERT_TRUE(wait_for(
          [&] { return fifo.queued() > 4000 && waiting_in(run.pid).find("pipe_write") != std::string::npos; }, 10000ms))
          << fifo.queued() << " bytes, waiting in " << waiting_in(run.pid);
    } else {
      ASSERT_TRUE(wait_for([&] { return catches(run.pid, c.sig); }, 10000ms));
    }
    kill(run.pid, c.sig);
    ASSERT_TRUE(run.wait_exit()) << "still waiting for the reader";
    EXPECT_EQ(run.killed_by, 0);
    EXPECT_EQ(run.exit_code, 128 + c.sig);
    EXPECT_EQ(run.stderr_text(), "");
  }
}

// ---- Signals during a recording ----

// The encoder the show started: its only child.
pid_t encoder_of(pid_t show) {
  std::vector<pid_t> kids;
  wait_for([&] { return (kids = children(show)).size() == 1; }, 10000ms);
  return kids.size() == 1 ? kids[0] : -1;
}

// Four recordings at once, each into a folder of its own, each ended by one of sigs: each ends with its
// status, leaves neither its file nor a temporary beside it, and takes its encoder down; the encoder is in a
// process group of its own, out of the terminal's reach.
void end_recordings(const int (&sigs)[4]) {
  const size_t n = std::size(sigs);
  std::vector<std::string> outs;
  std::vector<std::unique_ptr<show_run>> runs;
  for (size_t i = 0; i < n; i++) {
    outs.push_back(make_temp_dir());
    runs.push_back(std::make_unique<show_run>(
        std::vector<std::string>{"--data", show_data_dir(), "--record", outs.back() + "/show.mkv"}));
  }
  std::vector<pid_t> encoders(n, -1), groups(n, -1);
  std::vector<int> far_enough(n);  // not vector<bool>, whose elements share bytes between the threads
  std::vector<std::thread> signallers;
  for (size_t i = 0; i < n; i++)
    signallers.emplace_back([&, i] {
      show_run &run = *runs[i];
      encoders[i] = encoder_of(run.pid);
      groups[i] = proc(encoders[i]).pgid;
      far_enough[i] = wait_for([&] { return run.lines().size() >= 150; }, 10000ms);
      kill(run.pid, sigs[i]);
    });
  for (auto &t : signallers) t.join();
  for (size_t i = 0; i < n; i++) {
    SCOPED_TRACE(strsignal(sigs[i]));
    show_run &run = *runs[i];
    ASSERT_GT(encoders[i], 0);
    EXPECT_EQ(groups[i], encoders[i]) << "the encoder shares the show's process group";
    EXPECT_TRUE(far_enough[i]) << run.stderr_text();
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.killed_by, 0);
    EXPECT_EQ(run.exit_code, 128 + sigs[i]);
    EXPECT_EQ(run.stderr_text(), "");
    EXPECT_EQ(names_in(outs[i]), std::vector<std::string>{}) << "the recording or its temporary is left";
    EXPECT_TRUE(gone(encoders[i])) << "the encoder runs on";
  }
}

TEST(RecordingSignals, EndTheRecordingAndLeaveNothing) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  end_recordings(ENDING);
  end_recordings(OTHER_ENDING);
}

// A show killed outright runs no way out at all, but its encoder does not outlive it: here one that would
// run on for a minute whatever its pipes do.
TEST(RecordingSignals, AShowKilledOutrightTakesItsEncoderAlong) {
  std::string bin = make_temp_dir();
  write_file(bin + "/ffmpeg", std::vector<uint8_t>{'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n', 'e', 'x',
                                                   'e', 'c', ' ', 's', 'l', 'e', 'e', 'p', ' ', '6',  '0', '\n'});
  fs::permissions(bin + "/ffmpeg", fs::perms::owner_all);
  const char *path = std::getenv("PATH");
  setenv("PATH", (bin + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
  show_run run({"--data", show_data_dir(), "--record", make_temp_dir() + "/show.mkv"});
  setenv("PATH", path ? path : "/usr/bin:/bin", 1);
  pid_t encoder = encoder_of(run.pid);
  ASSERT_GT(encoder, 0);
  ASSERT_TRUE(wait_for([&] { return read_text("/proc/" + std::to_string(encoder) + "/comm") == "sleep\n"; }, 5000ms));
  kill(run.pid, SIGKILL);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_TRUE(wait_for([&] { return gone(encoder); }, 3000ms)) << "the encoder runs on as an orphan";
  if (!gone(encoder)) kill(encoder, SIGKILL);
}

// ---- Stopped and continued ----

// The headless show's trace at fps: every frame's due time, from 0 at the first picture.
const std::vector<std::string> &virtual_trace(int fps) {
  static std::map<int, std::vector<std::string>> traces;
  auto &t = traces[fps];
  if (t.empty()) {
    std::string path = make_temp_dir() + "/trace";
    run_result r = run_mode13({"--headless", "--data", show_data_dir(), "--fps", std::to_string(fps), "--trace", path});
    EXPECT_EQ(r.status, 1) << r.err;
    t = complete_lines(path);
  }
  return t;
}

// A live trace against the headless one: how far each frame's show time is from its due time (counted
// from the first picture), and the longest burst: scene frames one after another, each under 5 ms after the
// one before.
struct pace {
  size_t compared = 0;
  double most_late = 0, most_early = 0;
  std::string latest, mismatch;
  int longest_burst = 0;
};
pace against_virtual(const std::vector<std::string> &live, const std::vector<std::string> &due) {
  pace p;
  int burst = 0;
  double origin = live.empty() ? 0 : parse_trace_line(live[0]).ms;
  for (size_t i = 0; i < live.size() && i < due.size(); i++) {
    auto [label, sums, ms_text, ms] = parse_trace_line(live[i]);
    auto [due_label, due_sums, due_ms_text, due_ms] = parse_trace_line(due[i]);
    if (label != due_label) {
      p.mismatch = "line " + std::to_string(i) + ": " + label + " where " + due_label + " is due";
      break;
    }
    double late = ms - origin - due_ms;
    if (late > p.most_late) {
      p.most_late = late;
      p.latest = label;
    }
    p.most_early = std::min(p.most_early, late);
    bool in_burst = i > 0 && label.rfind("picture ", 0) != 0 && ms - parse_trace_line(live[i - 1]).ms < 5;
    burst = in_burst ? burst + 1 : 0;
    p.longest_burst = std::max(p.longest_burst, burst);
    p.compared++;
  }
  return p;
}

struct stop_case {
  int sig;           // SIGTSTP (Ctrl+Z), or SIGSTOP, which only its SIGCONT tells of
  const char *when;  // the trace line it comes after
};

// A stop of 1.5 s, in a picture's hold or in a scene, by either signal: the frames after it keep their due
// times on the show clock, as if there had been no stop, with no burst of frames catching up.
TEST(StopAndContinue, TheShowClockStandsStillWhileStopped) {
  const stop_case cases[] = {{SIGTSTP, "picture pressent.tga "},
                             {SIGTSTP, "grey_tunnel 20 "},
                             {SIGSTOP, "picture pressent.tga "},
                             {SIGSTOP, "grey_tunnel 20 "}};
  const size_t n = std::size(cases);
  const std::vector<std::string> &due = virtual_trace(70);
  std::vector<std::unique_ptr<show_run>> runs;
  std::vector<int> stopped_by(n);
  std::vector<std::thread> drivers;
  for (size_t i = 0; i < n; i++)
    runs.push_back(
        std::make_unique<show_run>(std::vector<std::string>{"--display", "none", "--data", show_data_dir()}));
  for (size_t i = 0; i < n; i++)
    drivers.emplace_back([&, i] {
      show_run &run = *runs[i];
      if (!run.wait_line(cases[i].when)) return;
      kill(run.pid, cases[i].sig);
      stopped_by[i] = run.wait_stopped();
      std::this_thread::sleep_for(1500ms);  // longer than the hold: a hold that ran on through it shows
      kill(run.pid, SIGCONT);
      run.wait_line("wave_plaid 0 ");
      kill(run.pid, SIGTERM);
      run.wait_exit();
    });
  for (auto &t : drivers) t.join();
  for (size_t i = 0; i < n; i++) {
    SCOPED_TRACE(std::string(strsignal(cases[i].sig)) + " after " + cases[i].when);
    show_run &run = *runs[i];
    EXPECT_EQ(stopped_by[i], cases[i].sig);
    ASSERT_TRUE(run.exited());
    EXPECT_EQ(run.exit_code, 143);
    EXPECT_EQ(run.stderr_text(), "");
    pace p = against_virtual(run.lines(), due);
    EXPECT_GE(p.compared, 86u) << p.mismatch;
    // A stop counted as show time puts the frames after it at least 500 ms late (its 1500 ms, less the hold's
    // 1000 ms it may have begun in); a busy machine shows some tens of ms late, rarely more.
    EXPECT_LT(p.most_late, 400) << "frame " << p.latest << ": the stop counted as show time";
    // A hold that ran on through the stop ends early by what was left of it (most of its second); no wait
    // makes a frame early, so only the stamps' rounding is allowed for.
    EXPECT_GT(p.most_early, -3);
    // A stop counted as show time also catches up the rest of the scene in one burst (60 frames after
    // grey_tunnel 20); a late wake-up on a busy machine, a frame or a few.
    EXPECT_LE(p.longest_burst, 15);
  }
}

// On the virtual clock a stop is only a pause: every frame and its time are as in a run without one.
TEST(StopAndContinue, HeadlessOnlyPauses) {
  show_run run({"--headless", "--data", show_data_dir()});
  ASSERT_TRUE(wait_for([&] { return run.lines().size() >= 100; }, 10000ms));
  kill(run.pid, SIGTSTP);
  EXPECT_EQ(run.wait_stopped(), SIGTSTP);
  size_t stopped_at = run.lines().size();
  EXPECT_LT(stopped_at, 984u) << "the show ended before the stop";
  kill(run.pid, SIGCONT);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.lines(), virtual_trace(70));
}

// ---- The program in a terminal: tmux on a private server ----

// A 100x30 terminal of its own, one session named "show".
class InTerminal : public terminal_test {
 protected:
  void start(const std::vector<std::string> &command) { ASSERT_TRUE(term.start(command, 100, 30)); }
  // Runs the show under `sh -c`, as a script would, with the terminal as its standard input and output.
  // Its pid goes to dir/pid; once it has ended, the terminal's settings to dir/stty, then its status to
  // dir/status; the shell then keeps the terminal open so that its state can be read.
  void start_under_sh(const std::vector<std::string> &show_args) {
    const char *script =
        "trap : INT; d=$1; shift; sh -c 'echo $$ >\"$0/pid\"; exec \"$@\"' \"$d\" \"$@\"; s=$?; "
        "stty -a >\"$d/stty\"; echo $s >\"$d/status\"; exec sleep 600";
    std::vector<std::string> command = {"sh", "-c", script, "sh", dir, MODE13_BINARY};
    command.insert(command.end(), show_args.begin(), show_args.end());
    start(command);
  }
  // A command line typed at the shell.
  void type(const std::string &line) {
    ASSERT_TRUE(term.type(line));
    ASSERT_TRUE(term.keys({"Enter"}));
  }
  std::optional<int> status(void) {
    std::ifstream f(dir + "/status");
    int s;
    if (f >> s) return s;
    return std::nullopt;
  }
  pid_t show_pid(void) {
    std::ifstream f(dir + "/pid");
    pid_t p = -1;
    f >> p;
    return p;
  }
};

// dash, unlike bash, does not put a terminal's settings back after its job: the show must, whichever
// signal ends it, and give back the main screen and the cursor too.
TEST_F(InTerminal, EndingSignalsGiveTheTerminalBack) {
  for (int sig : {SIGHUP, SIGPIPE, SIGTERM, SIGQUIT, SIGUSR1}) {
    SCOPED_TRACE(strsignal(sig));
    term.restart();
    fs::remove(dir + "/status");
    start_under_sh({"--display", "terminal", "--data", show_data_dir()});
    ASSERT_TRUE(wait_for([&] { return term.shows_picture(); }, 10000ms)) << term.screen();
    EXPECT_EQ(term.state(), "0 1");
    kill(show_pid(), sig);
    ASSERT_TRUE(wait_for([&] { return status().has_value(); }, 10000ms));
    EXPECT_EQ(status(), 128 + sig);
    EXPECT_EQ(term.state(), "1 0") << "cursor shown, main screen";
    std::string stty = read_text(dir + "/stty");
    EXPECT_TRUE(cooked(stty)) << stty;
  }
}

// Stopped by SIGSTOP, the show cannot give the terminal back, and whatever is written meanwhile lands on its
// picture; its SIGCONT alone is the sign to draw it all again, within the hold it was stopped in.
TEST_F(InTerminal, AContinueAloneRedrawsThePicture) {
  std::string trace = dir + "/trace";
  start_under_sh({"--display", "terminal", "--data", show_data_dir(), "--trace", trace});
  ASSERT_TRUE(wait_for([&] { return complete_lines(trace).size() == 1 && term.shows_picture(); }, 10000ms));
  kill(show_pid(), SIGSTOP);
  std::string pane_tty = term.value("#{pane_tty}");
  std::ofstream(pane_tty) << "\x1b[0m\x1b[2J\x1b[HSCRIBBLE\n" << std::flush;
  ASSERT_TRUE(wait_for([&] { return term.screen().find("SCRIBBLE") != std::string::npos; }, 3000ms));
  kill(show_pid(), SIGCONT);
  ASSERT_TRUE(
      wait_for([&] { return term.shows_picture() && term.screen().find("SCRIBBLE") == std::string::npos; }, 3000ms))
      << term.screen();
  EXPECT_EQ(complete_lines(trace).size(), 1u) << "the hold ended before the screen was read: no redraw seen";
  kill(show_pid(), SIGTERM);
  ASSERT_TRUE(wait_for([&] { return status().has_value(); }, 5000ms));
  EXPECT_EQ(status(), 143);
}

// Ctrl+C during a recording reaches the show alone: it ends 130, not as a recording whose encoder quit.
TEST_F(InTerminal, CtrlCDuringARecordingEndsIt130) {
  if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  for (int attempt = 0; attempt < 3; attempt++) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    if (attempt) term.restart();
    fs::remove(dir + "/status");
    std::string out = make_temp_dir(), trace = dir + "/trace" + std::to_string(attempt);
    start_under_sh({"--data", show_data_dir(), "--record", out + "/show.mkv", "--trace", trace});
    ASSERT_TRUE(wait_for([&] { return complete_lines(trace).size() >= 150; }, 10000ms)) << term.screen();
    pid_t encoder = children(show_pid()).empty() ? -1 : children(show_pid())[0];
    ASSERT_TRUE(term.keys({"C-c"}));
    ASSERT_TRUE(wait_for([&] { return status().has_value(); }, 10000ms));
    EXPECT_EQ(status(), 130) << term.screen();
    EXPECT_EQ(names_in(out), std::vector<std::string>{});
    EXPECT_TRUE(encoder < 0 || gone(encoder));
  }
}

// Ctrl+Z: the shell gets its main screen, its cursor and a cooked, echoing terminal back; fg: the show takes
// the terminal and its keys again and redraws the picture it was holding (no new frame came meanwhile), and
// goes on from where it was, its show clock never counting the stop. Once it has played on through the rest of
// the hold and the scene after it, q ends it.
TEST_F(InTerminal, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
  start({"env", "-u", "ENV", "PS1=ready> ", "sh", "-i"});
  ASSERT_TRUE(wait_for([&] { return term.screen().find("ready>") != std::string::npos; }, 5000ms));
  std::string trace = dir + "/trace";
  type(std::string(MODE13_BINARY) + " --display terminal --fps 140 --data " + show_data_dir() + " --trace " + trace);
  ASSERT_TRUE(wait_for([&] { return complete_lines(trace).size() == 1 && term.shows_picture(); }, 10000ms));
  ASSERT_TRUE(term.keys({"C-z"}));
  ASSERT_TRUE(wait_for([&] { return term.state() == "1 0"; }, 3000ms)) << "cursor shown, main screen";
  ASSERT_TRUE(wait_for([&] { return term.screen().find("Stopped") != std::string::npos; }, 3000ms));
  type("stty -a >" + dir + "/stty");
  ASSERT_TRUE(wait_for([&] { return read_text(dir + "/stty").find("icanon") != std::string::npos; }, 3000ms));
  EXPECT_TRUE(cooked(read_text(dir + "/stty"))) << read_text(dir + "/stty");
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(complete_lines(trace).size(), 1u) << "the show went on while stopped";

  type("fg; echo $? >" + dir + "/status");
  ASSERT_TRUE(wait_for([&] { return term.state() == "0 1" && term.shows_picture(); }, 3000ms)) << term.screen();
  EXPECT_EQ(complete_lines(trace).size(), 1u) << "the hold ended before the screen was read: no redraw seen";
  EXPECT_EQ(term.screen().find("Stopped"), std::string::npos) << "the shell's text is still on the picture";

  auto in_next_scene = [&] {
    std::vector<std::string> lines = complete_lines(trace);
    return !lines.empty() && lines.back().rfind("wave_plaid ", 0) == 0;
  };
  ASSERT_TRUE(wait_for(in_next_scene, 10000ms)) << complete_lines(trace).size() << " lines";
  ASSERT_TRUE(term.keys({"q"}));
  ASSERT_TRUE(wait_for([&] { return status().has_value(); }, 3000ms));
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(term.state(), "1 0");
  std::vector<std::string> lines = complete_lines(trace);
  pace p = against_virtual(lines, virtual_trace(140));
  EXPECT_EQ(p.compared, lines.size()) << p.mismatch;
  EXPECT_GE(p.compared, 86u);
  // A stop counted as show time puts the frames after it at least 500 ms late (its 1500 ms and more, less the
  // hold's 1000 ms it began in); a busy machine shows some tens of ms late, rarely more.
  EXPECT_LT(p.most_late, 400) << "frame " << p.latest << ": the stop counted as show time";
}

// Continued in the background (bg), the show plays on without drawing over the shell or taking its
// keyboard; brought to the foreground again (fg), it takes the terminal and its keys back, whether the shell
// continues it once more (dash) or, as bash does for a job that already runs, sends it nothing.
TEST_F(InTerminal, InTheBackgroundTheTerminalStaysTheShells) {
  const std::vector<std::string> shells[] = {{"sh", "-i"}, {"bash", "--norc", "--noprofile", "-i"}};
  for (const auto &shell : shells) {
    SCOPED_TRACE(shell[0]);
    term.restart();
    fs::remove(dir + "/status");
    fs::remove(dir + "/stty");
    std::vector<std::string> command = {"env", "-u", "ENV", "PS1=ready> ", "HISTFILE=/dev/null"};
    command.insert(command.end(), shell.begin(), shell.end());
    start(command);
    ASSERT_TRUE(wait_for([&] { return term.screen().find("ready>") != std::string::npos; }, 5000ms));
    std::string trace = dir + "/trace-" + shell[0];
    type(std::string(MODE13_BINARY) + " --display terminal --data " + show_data_dir() + " --trace " + trace);
    ASSERT_TRUE(wait_for([&] { return complete_lines(trace).size() >= 1 && term.shows_picture(); }, 10000ms));
    ASSERT_TRUE(term.keys({"C-z"}));
    ASSERT_TRUE(wait_for([&] { return term.screen().find("Stopped") != std::string::npos; }, 3000ms));
    type("bg");
    size_t at_bg = complete_lines(trace).size();
    ASSERT_TRUE(wait_for([&] { return complete_lines(trace).size() >= at_bg + 30; }, 5000ms)) << "not going on";
    type("stty -a >" + dir + "/stty");
    ASSERT_TRUE(wait_for([&] { return read_text(dir + "/stty").find("icanon") != std::string::npos; }, 3000ms));
    EXPECT_TRUE(cooked(read_text(dir + "/stty"))) << read_text(dir + "/stty");
    EXPECT_EQ(term.state(), "1 0");
    EXPECT_FALSE(term.shows_picture()) << "drawn over the shell";

    type("fg; echo $? >" + dir + "/status");
    ASSERT_TRUE(wait_for([&] { return term.state() == "0 1" && term.shows_picture(); }, 3000ms)) << term.screen();
    ASSERT_TRUE(term.keys({"q"}));
    ASSERT_TRUE(wait_for([&] { return status().has_value(); }, 5000ms)) << "q was not read";
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(term.state(), "1 0");
  }
}

}  // namespace
