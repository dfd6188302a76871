// Shared test helpers: temporary folders, test pictures, and running the mode13 program.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A fresh empty folder under the system's temporary folder, removed at process exit; made from any thread.
std::string make_temp_dir(void);

// The bytes of a 320x200 colour-mapped TGA: an 18-byte header, 768 map bytes, then the rows as given.
std::vector<uint8_t> tga_bytes(const std::vector<uint8_t> &colour_map, const std::vector<uint8_t> &pixels);
// A test picture of its own pattern and palette, different for each seed.
std::vector<uint8_t> test_picture(int seed);
// Writes the four show pictures (seeds 1..4) into dir.
void write_test_pictures(const std::string &dir);
// A folder with the four test pictures and the test module, made once for the whole test process.
const std::string &show_data_dir(void);
// Writes a small valid Scream Tracker 3 module of our own as dir/piisi.s3m.
void write_test_module(const std::string &dir);
void write_file(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> read_file(const std::string &path);
// The file as text, or as much of it as could be read (none if it cannot be opened): a file under /proc
// whose process ends while it is read gives what was read, where a stream would throw.
std::string read_text(const std::string &path);

struct run_result {
  int status;  // exit status, or 128 + signal
  std::string out, err;
};

// Polls done every `every` until it holds; false if it still does not after limit. The limit only bounds a
// failure: a test waits for what it needs, never for a fixed time.
bool wait_until(const std::function<bool()> &done, std::chrono::milliseconds limit,
                std::chrono::milliseconds every = std::chrono::milliseconds(2));

// A program running in the background: standard input is a file holding stdin_data, standard output and
// error go to files, so that a test can follow its trace while it plays, signal it, and wait for its end.
// env entries "NAME=value" are added to its environment; an entry "NAME" alone removes that variable.
class live_run {
 public:
  // Starts mode13 with these arguments.
  explicit live_run(const std::vector<std::string> &args, const std::vector<std::string> &env = {},
                    const std::string &stdin_data = "");
  // Starts any program found on PATH the same way; argv[0] is the program.
  static live_run program(const std::vector<std::string> &argv, const std::vector<std::string> &env = {},
                          const std::string &stdin_data = "");
  live_run(const live_run &) = delete;
  live_run &operator=(const live_run &) = delete;
  ~live_run();  // a program still running is killed

  pid_t pid(void) const { return pid_; }
  void signal(int sig) const;
  // True once the program has ended; status() then holds how.
  bool exited(void);
  // Waits for the end; false if the program still runs after limit.
  bool wait_exit(std::chrono::milliseconds limit);
  int status(void) const { return status_; }  // exit status, or 128 + signal; -1 while running
  // True if a signal ended the program outright; false if it ended itself (a signal it handles included).
  bool signalled(void) const { return signalled_; }
  std::string out(void) const;
  std::string err(void) const;
  // The whole lines of the trace so far: the file given to --trace, or standard output for "--trace -".
  // A line still being written has no newline yet and is left out.
  std::vector<std::string> trace_lines(void) const;
  // Waits until the trace has a line starting with prefix; false if the program ended or limit passed first.
  bool wait_line(const std::string &prefix, std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Waits for the end, then its status and output. Past limit the program is killed (status 137).
  run_result finish(std::chrono::milliseconds limit = std::chrono::seconds(300));

 private:
  struct any_program {};
  live_run(any_program, const std::vector<std::string> &argv, const std::vector<std::string> &env,
           const std::string &stdin_data);
  void note_end(int wait_status);
  pid_t pid_ = -1;
  int status_ = -1;
  bool signalled_ = false;
  std::string out_path_, err_path_, trace_path_;
};

// A FIFO, in a folder of its own, whose reader reads nothing: a program that writes to it is held there
// once the pipe is full, and meets no reader once close_reader() is called. The reader is closed when this
// goes.
class stalled_fifo {
 public:
  stalled_fifo();
  stalled_fifo(const stalled_fifo &) = delete;
  stalled_fifo &operator=(const stalled_fifo &) = delete;
  ~stalled_fifo() { close_reader(); }
  const std::string &path(void) const { return path_; }
  // The FIFO is there.
  bool made(void) const { return made_; }
  // Opens the reader, which never blocks, with the pipe cut to a page (full after a hundred trace lines);
  // false if it cannot be opened.
  bool open_reader(void);
  void close_reader(void);
  // The bytes written and not read.
  size_t queued(void) const;

 private:
  std::string path_;
  bool made_ = false;
  int reader_ = -1;
};

// Runs the mode13 binary with these arguments to its end, feeding it stdin_data (standard input is a file).
run_result run_mode13(const std::vector<std::string> &args, const std::string &stdin_data = "",
                      const std::vector<std::string> &env = {});
// Runs any program (found on PATH) the same way; argv[0] is the program.
run_result run_program(const std::vector<std::string> &argv, const std::string &stdin_data = "",
                       const std::vector<std::string> &env = {});
// True if program is an executable in a folder of PATH.
bool on_path(const char *program);
// Splits text into lines (without their newlines).
std::vector<std::string> lines_of(const std::string &text);

// A --trace line's words: label ("wave_plaid 12" or "picture nut.tga"), checksums ("fb pal") and show time,
// as printed (which a test compares to the millisecond) and as a number.
struct trace_line {
  std::string label, sums, ms_text;
  double ms = 0;
};
trace_line parse_trace_line(const std::string &line);
std::vector<trace_line> parse_trace(const std::string &text);
// A headless run of the test show traced into a file, with these options too: that trace, and how the run
// went in *r if given.
std::vector<trace_line> headless_trace(const std::vector<std::string> &extra, run_result *r = nullptr);

// The floats of a raw little-endian float file.
std::vector<float> read_floats(const std::string &path);
// libopenmpt's own render of a module from its start, interleaved stereo at 44100 Hz, as a player with
// default settings gives it.
std::vector<float> reference_render(const std::vector<uint8_t> &module, int frames);
// Normalised cross-correlation of two sample runs of length n.
double correlation(const float *a, const float *b, size_t n);
// A PNG file's pixels as 8-bit red, green, blue, row by row; empty if it cannot be read.
std::vector<uint8_t> read_png_rgb(const std::string &path, int *width = nullptr, int *height = nullptr);

// A frame written by --frames: 320x200 palette indices and the 256 8-bit palette entries.
struct png_frame {
  std::vector<uint8_t> indices;
  uint8_t palette[256][3] = {};
};
// Reads such a frame; false unless it is a 320x200 8-bit palette PNG with 256 entries.
bool read_frame(const std::string &path, png_frame *frame);

// An X server of the test's own (Xvfb, one 1280x1024 screen of 24-bit colour), on a display number it picks
// itself and writes to its standard output; stopped when this goes.
class xvfb_server {
 public:
  xvfb_server();
  ~xvfb_server() { stop(); }
  static bool installed(void) { return on_path("Xvfb"); }
  // ":N", or empty if the server did not start.
  const std::string &display(void) const { return display_; }
  std::string env(void) const { return "DISPLAY=" + display_; }
  // The server goes away, under its clients if they are still there.
  void stop(void);

 private:
  live_run server_;
  std::string display_;
};

// A terminal of the test's own: a tmux server on a socket of its own, running one session named "show".
// The server is killed when this goes.
class tmux_terminal {
 public:
  tmux_terminal();
  ~tmux_terminal() { kill_server(); }
  static bool installed(void);
  // Runs tmux on this server with these arguments (no shell between); its standard output, or nullopt if
  // it failed.
  std::optional<std::string> tmux(std::vector<std::string> args) const;
  // Starts the session, cols x rows, running command.
  bool start(const std::vector<std::string> &command, int cols, int rows) const;
  // Ends the server and takes a socket of a new name, for a fresh start.
  void restart(void);
  // Presses keys by tmux's names, one after another; types text as it is.
  bool keys(const std::vector<std::string> &names) const;
  bool type(const std::string &text) const;
  // The screen's text; with escapes, its colours and attributes too.
  std::string screen(bool escapes = false) const;
  // The session's value of a tmux format, such as "#{pane_pid}", without its newline.
  std::string value(const std::string &format) const;
  // Cursor shown (1) or hidden (0), then alternate screen on (1) or off (0): "1 0" is the shell's terminal.
  std::string state(void) const { return value("#{cursor_flag} #{alternate_on}"); }
  // A picture in 24-bit colour half blocks fills the screen: hundreds of colour changes. Text has none.
  bool shows_picture(void) const;

 private:
  void kill_server(void) const;
  std::string socket_;
};

// How often what occurs in text.
size_t count_of(const std::string &text, const std::string &what);
// Echo and canonical input, as `stty -a` lists a terminal's settings ("-echo" when off).
bool cooked(const std::string &stty);
