/*
 * Makes test input, runs programs and reads back what they wrote. Each program is a live_run,
 * whose files for standard input, output and error lie in a fresh folder from make_temp_dir;
 * run_mode13 and run_program start one and wait in finish(), while xvfb_server holds one for as
 * long as it lives. Output is polled by reading those files again from the start, with wait_until
 * setting the pace. What a run leaves behind is then turned into lines, trace entries, floats or
 * pixels by the parsers further down. The temporary folders share one locked list, which is
 * emptied from disk at process exit.
 */
#include "testkit.h"

#include "s3m_maker.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <libopenmpt/libopenmpt.hpp>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

// Changed under temp_dirs_lock and read again by remove_temp_dirs at exit.
static std::vector<std::string> temp_dirs;

// An atexit handler runs before the destructors of statics built before it was registered, so with
// a first folder made once main has begun, temp_dirs is still alive here.
static void remove_temp_dirs(void) {
  for (const auto &d : temp_dirs) std::filesystem::remove_all(d);
}

// Tests that run programs from threads of their own make folders from them too.
static std::mutex temp_dirs_lock;

std::string make_temp_dir(void) {
  std::lock_guard<std::mutex> hold(temp_dirs_lock);
  // The handler is registered with the first folder and not again; the lock above guards this flag
  // as well as the list.
  static bool registered = false;
  if (!registered) {
    std::atexit(remove_temp_dirs);
    registered = true;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "mode13-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's in place, so it needs the string's own
  // writable buffer, and tmpl holds the real path afterwards.
  if (!mkdtemp(tmpl.data())) std::abort();
  temp_dirs.push_back(tmpl);
  return tmpl;
}

std::vector<uint8_t> tga_bytes(const std::vector<uint8_t> &colour_map, const std::vector<uint8_t> &pixels) {
  static const uint8_t header[18] = {0, 1, 1, 0, 0, 0, 1, 24, 0, 0, 0, 0, 64, 1, 200, 0, 8, 0};
  // With a 768-byte map and 64000 pixels the file is 18 + 768 + 64000 = 64786 bytes, and the
  // pixels start at offset 786.
  std::vector<uint8_t> f(18 + colour_map.size() + pixels.size());
  std::memcpy(f.data(), header, 18);
  std::copy(colour_map.begin(), colour_map.end(), f.begin() + 18);
  std::copy(pixels.begin(), pixels.end(), f.begin() + 18 + std::ptrdiff_t(colour_map.size()));
  return f;
}

std::vector<uint8_t> test_picture(int seed) {
  std::vector<uint8_t> map(768), pixels(64000);
  // The casts keep the low eight bits: with seed 2, entry 200 has blue 400 - 256 = 144, green 55
  // and red 1402 modulo 256 = 122.
  for (int n = 0; n < 256; n++) {
    map[3 * n] = uint8_t(n * seed);          // blue
    map[3 * n + 1] = uint8_t(255 - n);       // green
    map[3 * n + 2] = uint8_t(n * 7 + seed);  // red
  }
  // The x * y / 64 term is an integer division that bends the pattern, so rows are not mere shifts
  // of each other. With seed 1, x 100 and y 50 the sum is 100 + 150 + 78 = 328, which is stored as
  // 72.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) pixels[y * 320 + x] = uint8_t((x * seed + y * (seed + 2) + x * y / 64) & 255);
  return tga_bytes(map, pixels);
}

void write_file(const std::string &path, const std::vector<uint8_t> &bytes) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

// Read in one piece: a recording of the whole show is over 100 MB, too much to take a byte at a time.
std::vector<uint8_t> read_file(const std::string &path) {
  std::vector<uint8_t> bytes;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t block[1 << 16];
  struct stat st;
  // The size is just a hint to save regrowing the vector. The loop below reads until fread gives
  // nothing, so a file that reports size 0, as those under /proc do, is still read.
  if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) bytes.reserve(size_t(st.st_size));
  for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  return bytes;
}

std::string read_text(const std::string &path) {
  std::vector<uint8_t> bytes = read_file(path);
  return std::string(bytes.begin(), bytes.end());
}

void write_test_pictures(const std::string &dir) {
  const char *names[4] = {"pressent.tga", "untitled.tga", "nut.tga", "griits.tga"};
  for (int i = 0; i < 4; i++) write_file(dir + "/" + names[i], test_picture(i + 1));
}

const std::string &show_data_dir(void) {
  static std::string dir;
  // An empty dir marks the first call; later calls return the same string, which lives as long as
  // the process.
  if (dir.empty()) {
    dir = make_temp_dir();
    write_test_pictures(dir);
    write_test_module(dir);
  }
  return dir;
}

void write_test_module(const std::string &dir) { write_file(dir + "/piisi.s3m", make_test_module().bytes); }

// A file that cannot be opened gives an empty string, so a poll may start before the file exists.
static std::string slurp(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds limit, std::chrono::milliseconds every) {
  // The steady clock keeps the limit right if the system time is changed. The condition is tested
  // before the deadline, so it is tried at least once even with a limit of zero, and once more
  // after the last sleep.
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(every);
  }
}

// The file a mode13 command line traces into ("-": standard output), or "".
static std::string trace_file_of(const std::vector<std::string> &args, const std::string &out) {
  // The last --trace given wins, in either spelling. "--trace=" is 8 characters long, so
  // "--trace=run.txt" gives "run.txt"; rfind from position 0 matches at the start of the argument
  // alone.
  std::string path;
  for (size_t i = 0; i < args.size(); i++) {
    if (args[i] == "--trace" && i + 1 < args.size()) path = args[i + 1];
    if (args[i].rfind("--trace=", 0) == 0) path = args[i].substr(8);
  }
  return path == "-" ? out : path;
}

// The other constructor and program() both end up here. The parent returns straight after the
// fork, without waiting for the program to start.
live_run::live_run(any_program, const std::vector<std::string> &argv_in, const std::vector<std::string> &env,
                   const std::string &stdin_data) {
  std::string dir = make_temp_dir();
  std::string in = dir + "/stdin";
  out_path_ = dir + "/stdout";
  err_path_ = dir + "/stderr";
  trace_path_ = trace_file_of(argv_in, out_path_);
  std::ofstream(in, std::ios::binary) << stdin_data;
  // The argument vector is made before the fork: the child only opens, duplicates, sets its environment
  // and execs.
  std::vector<char *> argv;
  // The pointers refer to the strings in argv_in, which outlive the exec; execvp wants char
  // pointers that are not const, hence the cast.
  for (const auto &a : argv_in) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  // Writes out pending stdio output first, so that the child does not start with a copy of it in
  // its buffers.
  std::fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    int fd_in = open(in.c_str(), O_RDONLY);
    int fd_out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fd_err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd_in, 0);
    dup2(fd_out, 1);
    dup2(fd_err, 2);
    // putenv stores the pointer itself and not a copy. That holds here because the child's own env
    // strings stay in place until execvp has passed the environment on.
    for (const auto &e : env) {
      if (e.find('=') == std::string::npos)
        unsetenv(e.c_str());
      else
        putenv(const_cast<char *>(e.c_str()));
    }
    // The environment is already changed here, so a PATH entry in env also decides where the
    // program is looked for. execvp returns only if it failed.
    execvp(argv[0], argv.data());
    // _exit skips the atexit handlers; with exit() the child would run remove_temp_dirs and delete
    // the folders the parent still uses. Status 127 is what a shell gives for a command it cannot
    // find.
    _exit(127);
  }
}

static std::vector<std::string> with_binary(const std::vector<std::string> &args) {
  std::vector<std::string> argv = {MODE13_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

live_run::live_run(const std::vector<std::string> &args, const std::vector<std::string> &env,
                   const std::string &stdin_data)
    : live_run(any_program{}, with_binary(args), env, stdin_data) {}

live_run live_run::program(const std::vector<std::string> &argv, const std::vector<std::string> &env,
                           const std::string &stdin_data) {
  // The object is built directly in the caller's variable. A copy would hold the same pid_, and
  // its destructor would kill the running program.
  return live_run(any_program{}, argv, env, stdin_data);
}

live_run::~live_run() {
  // A status_ below 0 means the program has not been reaped yet, so its pid is still its own. The
  // pid_ test matters after a failed fork: kill with -1 would signal every process this user may
  // signal. The waitpid afterwards leaves no zombie.
  if (pid_ > 0 && status_ < 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void live_run::note_end(int wait_status) {
  // SIGKILL is 9 and so gives 137. A program that itself exits with 137 has the same status_, and
  // signalled_ tells the two apart.
  signalled_ = WIFSIGNALED(wait_status);
  status_ = signalled_ ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
}

void live_run::signal(int sig) const {
  // Once the program is reaped the system may give its pid to another process, so nothing is sent
  // after that.
  if (pid_ > 0 && status_ < 0) kill(pid_, sig);
}

bool live_run::exited(void) {
  // A child can be reaped only once, so the first successful waitpid is remembered in status_ and
  // later calls answer from there. With WNOHANG, waitpid returns 0 while the program runs.
  if (status_ >= 0) return true;
  int st;
  if (pid_ <= 0 || waitpid(pid_, &st, WNOHANG) != pid_) return false;
  note_end(st);
  return true;
}

bool live_run::wait_exit(std::chrono::milliseconds limit) {
  return wait_until([this] { return exited(); }, limit, std::chrono::milliseconds(1));
}

std::string live_run::out(void) const { return slurp(out_path_); }
std::string live_run::err(void) const { return slurp(err_path_); }

std::vector<std::string> live_run::trace_lines(void) const {
  std::string text = trace_path_.empty() ? "" : slurp(trace_path_);
  // Cuts after the last newline: "a 1\nb" becomes "a 1\n", and text with no newline becomes empty.
  size_t last = text.rfind('\n');
  text.resize(last == std::string::npos ? 0 : last + 1);
  return lines_of(text);
}

bool live_run::wait_line(const std::string &prefix, std::chrono::milliseconds limit) {
  // The poll also stops when the program has ended, so the result of wait_until does not say
  // whether the line came; found does.
  bool found = false;
  wait_until(
      [&] {
        bool ended = exited();  // looked at first: a line written just before the end still counts
        for (const auto &l : trace_lines())
          if (l.compare(0, prefix.size(), prefix) == 0) return found = true;
        return ended;
      },
      limit);
  return found;
}

run_result live_run::finish(std::chrono::milliseconds limit) {
  bool ended = wait_exit(limit);
  if (!ended) {
    // A program that ended just after the last poll is still unreaped, so the signal cannot hit
    // another process, and note_end records how it really ended. This waitpid blocks, as the end
    // is now certain to come.
    kill(pid_, SIGKILL);
    int st;
    waitpid(pid_, &st, 0);
    note_end(st);
  }
  // The files are read after the program's end, so everything it wrote to them is there.
  run_result r{status_, out(), err()};
  if (!ended) r.err += "\n(killed: still running after " + std::to_string(limit.count()) + " ms)\n";
  return r;
}

run_result run_program(const std::vector<std::string> &argv, const std::string &stdin_data,
                       const std::vector<std::string> &env) {
  return live_run::program(argv, env, stdin_data).finish();
}

stalled_fifo::stalled_fifo() : path_(make_temp_dir() + "/fifo") { made_ = mkfifo(path_.c_str(), 0644) == 0; }

bool stalled_fifo::open_reader(void) {
  close_reader();
  // Without O_NONBLOCK the open would wait for a writer. O_CLOEXEC keeps programs started
  // meanwhile from inheriting the reader, which would leave the FIFO with a reader after
  // close_reader().
  reader_ = open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (reader_ < 0) return false;
  fcntl(reader_, F_SETPIPE_SZ, 4096);
  return true;
}

void stalled_fifo::close_reader(void) {
  if (reader_ >= 0) close(reader_);
  // Marks the reader as closed, so a second call does nothing and queued() gives 0.
  reader_ = -1;
}

size_t stalled_fifo::queued(void) const {
  int n = 0;
  return reader_ >= 0 && ioctl(reader_, FIONREAD, &n) == 0 && n > 0 ? size_t(n) : 0;
}

run_result run_mode13(const std::vector<std::string> &args, const std::string &stdin_data,
                      const std::vector<std::string> &env) {
  return live_run(args, env, stdin_data).finish();
}

bool on_path(const char *program) {
  const char *path = std::getenv("PATH");
  // With PATH unset there are no folders to search. Empty entries, which a shell takes as the
  // current folder, are skipped.
  std::istringstream dirs(path ? path : "");
  for (std::string d; std::getline(dirs, d, ':');)
    if (!d.empty() && access((d + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  // A last line without a newline is still returned, and a final newline adds no empty line:
  // "a\n\nb\n" gives "a", "" and "b".
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

trace_line parse_trace_line(const std::string &line) {
  std::istringstream s(line);
  std::string a, b, fb, pal;
  trace_line t;
  // Splits at white space: "picture nut.tga 1a 2b 40.5" gives label "picture nut.tga", sums "1a
  // 2b" and ms 40.5. Words that are not there stay empty, and ms is then 0.
  s >> a >> b >> fb >> pal >> t.ms_text;
  std::istringstream(t.ms_text) >> t.ms;
  t.label = a + " " + b;
  t.sums = fb + " " + pal;
  return t;
}

std::vector<trace_line> parse_trace(const std::string &text) {
  std::vector<trace_line> lines;
  for (const std::string &l : lines_of(text)) lines.push_back(parse_trace_line(l));
  return lines;
}

std::vector<trace_line> headless_trace(const std::vector<std::string> &extra, run_result *r) {
  std::string path = make_temp_dir() + "/trace";
  std::vector<std::string> args = {"--headless", "--data", show_data_dir(), "--trace", path};
  args.insert(args.end(), extra.begin(), extra.end());
  // run_mode13 returns after the program's end, so the trace is complete when it is read below.
  run_result ran = run_mode13(args);
  if (r) *r = ran;
  return parse_trace(read_text(path));
}

std::vector<float> read_floats(const std::string &path) {
  std::vector<uint8_t> raw = read_file(path);
  // A part of a float at the end is dropped: 10 bytes give 2 floats of 4 bytes.
  std::vector<float> f(raw.size() / sizeof(float));
  if (!f.empty()) std::memcpy(f.data(), raw.data(), f.size() * sizeof(float));  // a file not yet written: none
  return f;
}

// libopenmpt's own render of the module, as a player with default settings gives it.
std::vector<float> reference_render(const std::vector<uint8_t> &module, int frames) {
  // Takes the library's messages, which would otherwise go to std::clog.
  std::ostringstream log;
  openmpt::module player(module, log);
  // -1 repeats without end, so frames may run past the song's length.
  player.set_repeat_count(-1);
  std::vector<float> out(2 * size_t(frames));
  size_t done = 0;
  while (done < size_t(frames)) {
    // Counts here are in frames of two floats, hence the index 2 * done. 2500 frames are asked for
    // as 1024, 1024 and 452; if the player stops early, the rest of out stays 0.
    size_t n = player.read_interleaved_stereo(44100, std::min<size_t>(1024, frames - done), &out[2 * done]);
    if (n == 0) break;
    done += n;
  }
  return out;
}

double correlation(const float *a, const float *b, size_t n) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; i++) {
    ab += double(a[i]) * b[i];
    aa += double(a[i]) * a[i];
    bb += double(b[i]) * b[i];
  }
  // The scale of either input cancels out: {1, 2} against {2, 4} gives 10 / sqrt(5 * 20) = 1. If
  // either run is silent the result is 0 rather than a division by zero. No mean is subtracted, so
  // a constant offset counts as signal.
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

std::vector<uint8_t> read_png_rgb(const std::string &path, int *width, int *height) {
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // Set between the two calls, this makes libpng convert whatever the file holds to three bytes a
  // pixel, and PNG_IMAGE_SIZE depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  // The sizes are written only on success; after a failure the caller's variables keep their old
  // values.
  if (width) *width = int(image.width);
  if (height) *height = int(image.height);
  return rgb;
}

bool read_frame(const std::string &path, png_frame *frame) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, where setjmp then returns nonzero. The format
  // check below takes the same way out, so one block frees everything. png, info and f are not
  // changed after this point, so their values still hold after a jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_colorp colours;
  // Without a palette n stays 0 and the check below fails before colours is used.
  int n = 0;
  png_get_PLTE(png, info, &colours, &n);
  // Must come before the copying: frame->palette has room for 256 entries, and a row fills exactly
  // 320 bytes only at this width and depth.
  if (png_get_image_width(png, info) != 320 || png_get_image_height(png, info) != 200 ||
      png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8 || n != 256)
    longjmp(png_jmpbuf(png), 1);
  for (int i = 0; i < n; i++) {
    frame->palette[i][0] = colours[i].red;
    frame->palette[i][1] = colours[i].green;
    frame->palette[i][2] = colours[i].blue;
  }
  frame->indices.resize(64000);
  for (int y = 0; y < 200; y++) png_read_row(png, frame->indices.data() + y * 320, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return true;
}

xvfb_server::xvfb_server()
    : server_(live_run::program(
          {"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"})) {
  std::string out;
  // The newline shows that the number is complete. Testing exited() as well ends the wait early
  // when Xvfb is missing or fails to start.
  wait_until([&] { return (out = server_.out()).find('\n') != std::string::npos || server_.exited(); },
             std::chrono::seconds(20), std::chrono::milliseconds(5));
  size_t end = out.find('\n');
  // Output "99\n" becomes ":99".
  if (end != std::string::npos) display_ = out.substr(0, end).insert(0, 1, ':');
}

void xvfb_server::stop(void) {
  // Called again by the destructor, this does nothing once the server has been reaped. A server
  // that outlasts the ten seconds is killed when server_ is destroyed.
  server_.signal(SIGTERM);
  server_.wait_exit(std::chrono::seconds(10));
}

static std::optional<std::string> tmux_run(const std::vector<std::string> &args) {
  std::vector<std::string> argv = {"tmux"};
  argv.insert(argv.end(), args.begin(), args.end());
  run_result r = run_program(argv, "", {"TMUX"});  // not a client of a tmux the tests run in
  if (r.status != 0) return std::nullopt;
  return r.out;
}

bool tmux_terminal::installed(void) { return tmux_run({"-V"}).has_value(); }

tmux_terminal::tmux_terminal() {
  static int serial;
  // The pid separates test processes running side by side, and the counter separates terminals
  // within one process.
  socket_ = "mode13-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
}

std::optional<std::string> tmux_terminal::tmux(std::vector<std::string> args) const {
  // These are options of tmux itself, so they must stand before the subcommand. The empty
  // configuration file keeps a user's own settings from changing the results.
  args.insert(args.begin(), {"-L", socket_, "-f", "/dev/null"});
  return tmux_run(args);
}

bool tmux_terminal::start(const std::vector<std::string> &command, int cols, int rows) const {
  // -d starts the session with no client attached, so the size comes from -x and -y rather than
  // from a real terminal.
  std::vector<std::string> args = {"new-session",        "-d", "-x",  std::to_string(cols), "-y",
                                   std::to_string(rows), "-s", "show"};
  args.insert(args.end(), command.begin(), command.end());
  return tmux(args).has_value();
}

void tmux_terminal::kill_server(void) const { tmux({"kill-server"}); }

void tmux_terminal::restart(void) {
  kill_server();
  // The new name keeps the next server off the old one's socket, which may still be closing down.
  socket_ += "x";
}

bool tmux_terminal::keys(const std::vector<std::string> &names) const {
  std::vector<std::string> args = {"send-keys", "-t", "show"};
  args.insert(args.end(), names.begin(), names.end());
  return tmux(args).has_value();
}

bool tmux_terminal::type(const std::string &text) const {
  // With -l the text "Enter" is typed as five letters, where keys() would press the key.
  return tmux({"send-keys", "-t", "show", "-l", text}).has_value();
}

std::string tmux_terminal::screen(bool escapes) const {
  std::vector<std::string> args = {"capture-pane", "-p", "-t", "show"};
  // Goes in after the subcommand, whose option it is.
  if (escapes) args.insert(args.begin() + 1, "-e");
  return tmux(args).value_or("");
}

std::string tmux_terminal::value(const std::string &format) const {
  // "?" stands for a failed call, so it can be told from a format whose value is empty.
  std::string v = tmux({"display-message", "-p", "-t", "show", format}).value_or("?");
  if (!v.empty() && v.back() == '\n') v.pop_back();
  return v;
}

bool tmux_terminal::shows_picture(void) const {
  std::string text = screen(true);
  // The two kinds of half block are added before the comparison, so 200 of one and 150 of the
  // other are enough.
  return count_of(text, "48;2;") > 300 && count_of(text, "\u2580") + count_of(text, "\u2584") > 300;
}

size_t count_of(const std::string &text, const std::string &what) {
  size_t n = 0;
  // The search goes on one byte further, so overlapping matches count: "aa" occurs twice in "aaa".
  // An empty what matches at each position, the end included.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

bool cooked(const std::string &stty) {
  // The spaces around make whole words match, even at the ends of the text: "-echo" and "echoe" do
  // not contain " echo ". Semicolons and newlines become spaces for the same reason.
  std::string padded = " " + stty + " ";
  for (char &c : padded)
    if (c == '\n' || c == ';') c = ' ';
  return padded.find(" echo ") != std::string::npos && padded.find(" icanon ") != std::string::npos;
}
