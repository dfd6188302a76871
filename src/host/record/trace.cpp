#include "record/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "record/crc32.h"
#include "frame.h"
#include "record/outputs.h"
#include "record/pending.h"
#include "record/png.h"
#include "sys.h"
#include "vga.h"

static FILE *trace_file;
static bool trace_is_stdout, trace_is_regular;
static bool trace_emptied;  // an earlier file under its name is emptied by the first line, not by the open
static std::string trace_path, trace_name;  // the name the trace was opened by, and the one a line calls it
static std::string frames_folder;
static long lines;  // frames recorded so far, traced or not

// Records a shown frame: label is "picture <name>" or "<scene> <k>"; ms is its show-clock stamp.
static void trace_frame(const char *label, const uint8_t *pixels, const uint8_t *dac, double ms);

// Opens path for writing without emptying it: a run that fails before its first frame leaves an earlier
// trace as it was. A FIFO is waited on until it has a reader, as long as no signal ends the show. -1 with
// errno set if it cannot be opened.
static int open_trace(const char *path) {
  struct stat st;
  bool fifo = stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
  for (;;) {
    // Non-blocking, so that the wait for a FIFO's reader is this loop's, which a signal can end.
    int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (!(fifo && errno == ENXIO) && errno != EINTR) return -1;
    sys_end_if_signalled();
    usleep(10000);
  }
}

bool trace_open(const char *path, const char *frames_dir) {
  if (!path && !frames_dir) return true;
  if (frames_dir) {
    if (mkdir(frames_dir, 0777) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "mode13: cannot make %s: %s\n", frames_dir, std::strerror(errno));
      return false;
    }
    struct stat st;
    if (stat(frames_dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "mode13: %s is not a folder\n", frames_dir);
      return false;
    }
    // A folder that cannot be written is found out now, not at the first frame with the show under way.
    pending_file probe;
    int err = pending_create((std::string(frames_dir) + "/00000.png").c_str(), &probe);
    if (err) {
      std::fprintf(stderr, "mode13: cannot write %s: %s\n", frames_dir, std::strerror(err));
      return false;
    }
    drop_pending(&probe);
    frames_folder = frames_dir;
  }
  if (path) {
    if (std::strcmp(path, "-") == 0) {
      trace_file = stdout;
      trace_is_stdout = true;
      trace_name = "standard output";
    } else {
      int fd = open_trace(path);
      if (fd < 0 || !(trace_file = fdopen(fd, "w"))) {
        std::fprintf(stderr, "mode13: cannot write %s: %s\n", path, std::strerror(errno));
        if (fd >= 0) close(fd);
        return false;
      }
      trace_path = trace_name = path;
      struct stat st;
      trace_is_regular = fstat(fileno(trace_file), &st) == 0 && S_ISREG(st.st_mode);
    }
    // Line by line, so that a live run can be followed while it plays.
    setvbuf(trace_file, nullptr, _IOLBF, 0);
  }
  frame_add_listener(trace_frame);
  return true;
}

// Closes the trace, removing it if it is a file of its own: a trace that failed is no trace of the show.
// True if it was complete.
static bool end_trace(bool failed, int *err) {
  FILE *f = trace_file;
  // Failed or cut short, the rest of a line is not worth waiting for a reader that has stopped reading.
  if (failed) outputs_drop_unwritten(f);
  trace_file = nullptr;
  bool ok = trace_is_stdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
  *err = errno;
  if ((failed || !ok) && trace_is_regular) unlink(trace_path.c_str());
  return ok && !failed;
}

// The trace cannot take its line. A reader that went away (the run-time catches SIGPIPE, so the write sees
// EPIPE) ends the show quietly, with the status SIGPIPE gives; anything else as an output that failed.
[[noreturn]] static void trace_failed(int err) {
  if (err == EINTR) sys_end_if_signalled();  // a signal came while the reader took nothing: the trace stays
  int ignored;
  end_trace(true, &ignored);
  if (err == EPIPE) sys_exit(128 + SIGPIPE);
  output_failed(trace_name.c_str(), err);
}

// An earlier file under the trace's name gives way to this run's lines once the first of them comes.
static void empty_trace(void) {
  if (trace_emptied) return;
  trace_emptied = true;
  if (trace_is_regular && ftruncate(fileno(trace_file), 0) != 0) trace_failed(errno);
}

static void trace_frame(const char *label, const uint8_t *pixels, const uint8_t *dac, double ms) {
  if (trace_file) {
    empty_trace();
    unsigned long fb = crc32_of(pixels, VGA_PIXELS);
    unsigned long pal = crc32_of(dac, VGA_DAC_BYTES);
    if (std::fprintf(trace_file, "%s %08lx %08lx %.3f\n", label, fb, pal, ms) < 0 || std::ferror(trace_file))
      trace_failed(errno);
  }
  if (!frames_folder.empty()) {
    // Each frame is written under a temporary name and renamed once whole: a frame that fails leaves no
    // half a PNG, and an earlier file of its name stays as it was.
    char name[32];
    std::snprintf(name, sizeof name, "/%05ld.png", lines);
    std::string path = frames_folder + name;
    pending_file png_file;
    int err = pending_create(path.c_str(), &png_file);
    if (!err) err = write_frame_png(png_file.temp_path.c_str(), pixels, dac);
    if (!err) {
      err = pending_commit(&png_file);
    } else {
      drop_pending(&png_file);
    }
    if (err) output_failed(path.c_str(), err);
  }
  lines++;
}

int trace_close(int status) {
  int err;
  bool complete = status == 0 || status == 1;
  if (trace_file && complete) empty_trace();  // a complete run that showed nothing traced nothing
  // Cut short (a signal), the end of the trace does not wait for a reader that has stopped reading.
  if (trace_file && !complete) outputs_drop_unwritten(trace_file);
  if (!trace_file || end_trace(false, &err)) return status;
  if (err == EPIPE) return complete ? 128 + SIGPIPE : status;
  std::fprintf(stderr, "mode13: cannot write %s: %s\n", trace_name.c_str(), std::strerror(err));
  return complete ? EXIT_OUTPUT_FAILED : status;
}
