// The player's keys in a terminal, as a viewer types them: tmux on a private server, keys sent with
// send-keys, the screen read back with capture-pane.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "terminal_test.h"
#include "testkit.h"

using namespace std::chrono_literals;
using test_clock = std::chrono::steady_clock;

namespace {

// A 100x30 terminal of its own, one session named "show".
class PlayerTerminal : public terminal_test {
 protected:
  void start(const std::vector<std::string> &command) { ASSERT_TRUE(term.start(command, 100, 30)); }
  // The show under `sh -c` on the terminal, its standard error to dir/err; once it has ended, the terminal's
  // settings to dir/stty and then its status to dir/status, the shell keeping the terminal open after. The
  // status comes last, whole: once a test sees it, nothing more is written into dir (which the test may
  // remove, or start the show again in).
  void start_show(const std::vector<std::string> &show_args) {
    const char *script =
        "d=$1; shift; \"$@\" 2>\"$d/err\"; s=$?; stty -a >\"$d/stty.part\"; mv \"$d/stty.part\" \"$d/stty\"; "
        "echo $s >\"$d/status.part\"; mv \"$d/status.part\" \"$d/status\"; exec sleep 600";
    std::vector<std::string> command = {"sh", "-c", script, "sh", dir, MODE13_BINARY};
    command.insert(command.end(), show_args.begin(), show_args.end());
    start(command);
  }
  // The same with its standard output a pipe (`mode13 | cat`) and no window system: it plays unseen.
  void start_show_piped(const std::vector<std::string> &show_args) {
    const char *script =
        "d=$1; shift; { \"$@\" 2>\"$d/err\"; echo $? >\"$d/status.part\"; } | cat >/dev/null; "
        "stty -a >\"$d/stty.part\"; mv \"$d/stty.part\" \"$d/stty\"; mv \"$d/status.part\" \"$d/status\"; "
        "exec sleep 600";
    std::vector<std::string> command = {
        "env", "-u",   "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", "sh",
        "-c",  script, "sh",      dir,  MODE13_BINARY};
    command.insert(command.end(), show_args.begin(), show_args.end());
    start(command);
  }
  // An interactive shell with a prompt of its own.
  void start_shell(void) {
    start({"env", "-u", "ENV", "PS1=ready> ", "sh", "-i"});
    ASSERT_TRUE(wait_until([&] { return screen().find("ready>") != std::string::npos; }, 5000ms));
  }
  void keys(const std::vector<std::string> &names) { ASSERT_TRUE(term.keys(names)); }
  void type(const std::string &text) { ASSERT_TRUE(term.type(text)); }
  std::string screen(bool escapes = false) { return term.screen(escapes); }
  std::optional<int> status(void) {
    std::ifstream f(dir + "/status");
    int s;
    if (f >> s) return s;
    return std::nullopt;
  }
  std::vector<std::string> trace(void) { return lines_of(read_text(dir + "/trace")); }
};

class TerminalQuitKey : public PlayerTerminal, public ::testing::WithParamInterface<const char *> {};

// Mid-show (the plaid's tenth frame traced), Escape (once nothing follows it) or q ends the show at once with
// status 0 and says nothing; the terminal is as it was: main screen, cursor shown, cooked and echoing.
TEST_P(TerminalQuitKey, EndsTheShowAtOnceAndGivesTheTerminalBack) {
  start_show({"--display", "terminal", "--data", show_data_dir(), "--trace", dir + "/trace"});
  ASSERT_TRUE(wait_until([&] { return !trace().empty() && term.shows_picture(); }, 10000ms)) << screen();
  keys({"NPage", "NPage"});  // on to the plaid, without waiting for the first picture and the grey tunnel
  ASSERT_TRUE(wait_until(
      [&] {
        std::vector<std::string> t = trace();
        return std::any_of(t.begin(), t.end(), [](const std::string &l) { return l.rfind("wave_plaid 10 ", 0) == 0; });
      },
      10000ms))
      << screen();
  keys({GetParam()});
  auto sent = test_clock::now();
  ASSERT_TRUE(wait_until([&] { return status().has_value(); }, 5000ms)) << "the key went unanswered";
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(test_clock::now() - sent).count();
  // A quit that waits for the scene's end comes 2.7 s after the key; at once, it is the Escape's 40 ms, a frame
  // and the way out, and the shell's stty before the status (under 100 ms idle, a few hundred on a machine whose
  // every core is busy).
  EXPECT_LE(took, 1000) << "ms from the key to the end";
  EXPECT_EQ(status(), 0);
  EXPECT_EQ(read_text(dir + "/err"), "");
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(dir + "/stty"); }, 5000ms));
  EXPECT_TRUE(cooked(read_text(dir + "/stty")));
  EXPECT_EQ(term.state(), "1 0") << "cursor shown, main screen";
}

INSTANTIATE_TEST_SUITE_P(Keys, TerminalQuitKey, ::testing::Values("Escape", "q"));

struct typed_case {
  const char *label;
  const char *display;
  std::vector<std::string> ending;  // tmux key names that end the show
  int status;
  int signal = 0;  // or this signal, sent to it
};

// The processes whose parent is this one.
std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto &e : std::filesystem::directory_iterator("/proc")) {
    std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = read_text(e.path().string() + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos) continue;
    char state;
    pid_t ppid;
    if (std::sscanf(stat.c_str() + paren + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
      found.push_back(std::stoi(name));
  }
  return found;
}

void PrintTo(const typed_case &c, std::ostream *os) { *os << c.label; }

class TypedKeys : public PlayerTerminal, public ::testing::WithParamInterface<typed_case> {};

// Keys typed during the show are the player's: whichever way the show ends, none of them is left for the
// shell to read as its next command.
TEST_P(TypedKeys, NoneIsLeftForTheShell) {
  const typed_case &c = GetParam();
  start_shell();
  type(std::string(MODE13_BINARY) + " --display " + c.display + " --data " + show_data_dir() + " --trace " + dir +
       "/trace; echo done-$?");
  keys({"Enter"});
  ASSERT_TRUE(wait_until([&] { return trace().size() >= 1; }, 10000ms)) << screen();
  type("xyz");
  std::this_thread::sleep_for(100ms);
  if (c.signal) {
    std::vector<pid_t> shows = children_of(std::atoi(term.value("#{pane_pid}").c_str()));
    ASSERT_EQ(shows.size(), 1u);
    kill(shows[0], c.signal);
  } else {
    keys(c.ending);
  }
  // "done-" and a digit: the command line typed above holds "done-$?" itself.
  auto ended = [&] {
    std::string now = screen();
    for (size_t at = now.find("done-"); at != std::string::npos; at = now.find("done-", at + 1))
      if (at + 5 < now.size() && std::isdigit(static_cast<unsigned char>(now[at + 5]))) return true;
    return false;
  };
  ASSERT_TRUE(wait_until(ended, 10000ms)) << screen();
  std::string after = screen();
  EXPECT_NE(after.find("done-" + std::to_string(c.status)), std::string::npos) << after;
  EXPECT_EQ(after.find("xyz"), std::string::npos) << "left for the shell:\n" << after;
  // The shell reads what comes next as it always does.
  type("echo next-ok");
  keys({"Enter"});
  ASSERT_TRUE(wait_until([&] { return screen().find("\nnext-ok") != std::string::npos; }, 5000ms)) << screen();
  EXPECT_EQ(screen().find("xyz"), std::string::npos) << screen();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TypedKeys,
    ::testing::Values(typed_case{"after_q", "terminal", {"q"}, 0}, typed_case{"after_ctrl_c", "terminal", {"C-c"}, 130},
                      // Nine parts on to the last picture, and the show's own end after its hold.
                      typed_case{"after_its_end",
                                 "terminal",
                                 {"NPage", "NPage", "NPage", "NPage", "NPage", "NPage", "NPage", "NPage", "NPage"},
                                 1},
                      // Not the player's keys, and (unlike Ctrl+C) not flushed by the terminal itself.
                      typed_case{"unseen_after_sigterm", "none", {}, 143, SIGTERM}),
    [](const ::testing::TestParamInfo<typed_case> &i) { return std::string(i.param.label); });

// The terminal has no title: a status line over the picture says paused, and for two seconds what a
// screenshot saved; the key help lies over the middle, and once hidden, the picture is whole again.
TEST_F(PlayerTerminal, AStatusLineAndTheHelpLieOverThePicture) {
  std::string shots = dir + "/shots";
  start_show({"--display", "terminal", "--data", show_data_dir(), "--trace", dir + "/trace", "--frames",
              dir + "/frames", "--screenshot-dir", shots});
  ASSERT_TRUE(wait_until([&] { return trace().size() == 1 && term.shows_picture(); }, 10000ms)) << screen();
  keys({"Space"});
  ASSERT_TRUE(wait_until([&] { return screen().find(" paused") != std::string::npos; }, 5000ms)) << screen();
  keys({"s"});
  ASSERT_TRUE(
      wait_until([&] { return screen().find("saved mode13-picture-pressent.png") != std::string::npos; }, 5000ms))
      << screen();
  EXPECT_EQ(read_file(shots + "/mode13-picture-pressent.png"), read_file(dir + "/frames/00000.png"));
  ASSERT_TRUE(wait_until([&] { return screen().find("saved") == std::string::npos; }, 5000ms)) << "said for ever";
  EXPECT_NE(screen().find(" paused"), std::string::npos);
  std::string before = screen(true);
  keys({"h"});
  ASSERT_TRUE(
      wait_until([&] { return screen().find("next / previous picture or scene") != std::string::npos; }, 5000ms))
      << screen();
  keys({"h"});
  ASSERT_TRUE(wait_until([&] { return screen(true) == before; }, 5000ms)) << "the picture is not whole again";
  EXPECT_EQ(trace().size(), 1u) << "not paused";
  // The figures, with the parts bar under them as the picture's last line; the next part, said, and the
  // bar's time with it.
  auto last_lines = [&] {
    std::vector<std::string> l = lines_of(screen());
    while (!l.empty() && l.back().find_first_not_of(' ') == std::string::npos) l.pop_back();
    return l.size() >= 2 ? l[l.size() - 2] + "\n" + l.back() : std::string();
  };
  keys({"i"});
  ASSERT_TRUE(wait_until([&] { return last_lines().find(" 0:00.0 / 0:19.0 \u2502") != std::string::npos; }, 5000ms))
      << screen();
  EXPECT_NE(last_lines().find("picture pressent.tga | 0.00 of 19.00 s"), std::string::npos) << last_lines();
  keys({"NPage"});
  ASSERT_TRUE(wait_until([&] { return last_lines().find(" 0:01.0 / 0:19.0 \u2502") != std::string::npos; }, 5000ms))
      << screen();
  EXPECT_NE(last_lines().find("paused | 0:01.0 / 0:19.0 grey_tunnel"), std::string::npos) << last_lines();
  keys({"q"});
  ASSERT_TRUE(wait_until([&] { return status().has_value(); }, 5000ms));
  EXPECT_EQ(status(), 0);
}

// With no window system and standard output a pipe, the show plays unseen, and the keys typed on its
// terminal, put raw for them, are still the player's: q and Escape end it, Space pauses it and goes on.
TEST_F(PlayerTerminal, UnseenTheTypedKeysAreStillThePlayers) {
  const std::string unseen =
      "mode13: no window system and no terminal here: the show plays unseen, on the real clock\n";
  for (const char *key : {"q", "Escape", "Space"}) {
    SCOPED_TRACE(key);
    term.restart();
    std::filesystem::remove(dir + "/status");
    std::filesystem::remove(dir + "/trace");
    start_show_piped({"--data", show_data_dir(), "--trace", dir + "/trace"});
    ASSERT_TRUE(wait_until([&] { return !trace().empty(); }, 10000ms)) << screen();
    keys({key});
    if (std::string(key) == "Space") {
      // Paused: once a frame computed ahead has come, nothing more.
      std::this_thread::sleep_for(1500ms);
      size_t paused_at = trace().size();
      std::this_thread::sleep_for(1000ms);
      EXPECT_EQ(trace().size(), paused_at) << "frames came while paused";
      keys({"Space"});
      EXPECT_TRUE(wait_until([&] { return trace().size() > paused_at + 10; }, 5000ms)) << "did not go on";
      keys({"q"});
    }
    ASSERT_TRUE(wait_until([&] { return status().has_value(); }, 3000ms)) << "the key was not read";
    EXPECT_EQ(status(), 0);
    EXPECT_EQ(read_text(dir + "/err"), unseen);
    ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(dir + "/stty"); }, 3000ms));
    EXPECT_TRUE(cooked(read_text(dir + "/stty")));
  }
}

// Where no key is read (headless, a recording), the terminal's keyboard is left as it was: cooked, echoing.
// The headless show is held mid-way by its trace, a FIFO whose reader reads nothing, while it is looked at.
TEST_F(PlayerTerminal, HeadlessTheKeyboardIsLeftAsItWas) {
  stalled_fifo fifo;
  ASSERT_TRUE(fifo.made());
  ASSERT_TRUE(fifo.open_reader());
  start_show({"--headless", "--data", show_data_dir(), "--trace", fifo.path()});
  ASSERT_TRUE(wait_until([&] { return fifo.queued() > 4000; }, 10000ms)) << screen();
  run_result stty = run_program({"stty", "-a", "-F", term.value("#{pane_tty}")});
  EXPECT_TRUE(cooked(stty.out)) << stty.out << stty.err;
  EXPECT_FALSE(status().has_value()) << "over before the keyboard was looked at";
  fifo.close_reader();  // the show's next line meets no reader: it ends with 141
  ASSERT_TRUE(wait_until([&] { return status().has_value(); }, 5000ms));
}

// A seek past the end while paused shows the last frame and stays paused there; going on, the show ends as at
// its end. Playing, the same seek ends the show as its end does.
TEST_F(PlayerTerminal, ASeekPastTheEndStaysPausedOnTheLastFrame) {
  for (bool paused : {true, false}) {
    SCOPED_TRACE(paused ? "paused" : "playing");
    term.restart();
    std::filesystem::remove(dir + "/status");
    std::filesystem::remove(dir + "/trace");
    start_show({"--display", "terminal", "--data", show_data_dir(), "--trace", dir + "/trace"});
    ASSERT_TRUE(wait_until([&] { return !trace().empty() && term.shows_picture(); }, 10000ms)) << screen();
    if (paused) {
      keys({"Space"});
      ASSERT_TRUE(wait_until([&] { return screen().find(" paused") != std::string::npos; }, 2000ms)) << screen();
    }
    keys({"Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up", "Up"});  // 50 s on, in a show of 19 s
    if (paused) {
      auto on_last = [&] { return !trace().empty() && trace().back().rfind("picture griits.tga ", 0) == 0; };
      ASSERT_TRUE(wait_until(on_last, 5000ms)) << (trace().empty() ? "" : trace().back());
      std::this_thread::sleep_for(1500ms);  // longer than the last picture's hold
      EXPECT_FALSE(status().has_value()) << "ended, status " << status().value_or(-1);
      EXPECT_TRUE(on_last());
      EXPECT_NE(screen().find(" paused"), std::string::npos) << screen();
      keys({"Space"});
    }
    ASSERT_TRUE(wait_until([&] { return status().has_value(); }, 5000ms));
    EXPECT_EQ(status(), 1);
    EXPECT_EQ(read_text(dir + "/err"), "");
  }
}

}  // namespace
