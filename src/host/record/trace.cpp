#include "record/trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "record/crc32.h"
#include "frame.h"
#include "host_os.h"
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

bool trace_open(const char *path, const char *frames_dir) {
  if (!path && !frames_dir) return true;
  if (frames_dir) {
    if (int err = os_make_folder(frames_dir)) {
      std::fprintf(stderr, "mode13: cannot make %s: %s\n", frames_dir, std::strerror(err));
      return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(frames_dir, ec)) {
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
      if (!(trace_file = os_open_unemptied(path))) {
        std::fprintf(stderr, "mode13: cannot write %s: %s\n", path, std::strerror(errno));
        return false;
      }
      trace_path = trace_name = path;
      trace_is_regular = os_identify_stream(trace_file).regular;
    }
  }
  frame_add_listener(trace_frame);
  return true;
}

// Closes the trace, removing it if it is a file of its own: a trace that failed is no trace of the show.
// True if it was complete.
static bool end_trace(bool failed, int *err) {
  FILE *f = trace_file;
  // Failed or cut short, the rest of a line is not worth waiting for a reader that has stopped reading.
  if (failed) os_drop_unwritten(f);
  trace_file = nullptr;
  bool ok = trace_is_stdout ? std::fflush(f) == 0 : std::fclose(f) == 0;
  *err = errno;
  if ((failed || !ok) && trace_is_regular) os_remove(trace_path.c_str());
  return ok && !failed;
}

// The trace cannot take its line. A reader that went away (the run-time catches SIGPIPE, so the write sees
// EPIPE) ends the show quietly, with the status SIGPIPE gives; anything else as an output that failed.
[[noreturn]] static void trace_failed(int err) {
  if (err == EINTR) sys_end_if_signalled();  // a signal came while the reader took nothing: the trace stays
  int ignored;
  end_trace(true, &ignored);
  if (err == EPIPE) sys_exit(OS_STATUS_BROKEN_PIPE);
  output_failed(trace_name.c_str(), err);
}

// An earlier file under the trace's name gives way to this run's lines once the first of them comes.
static void empty_trace(void) {
  if (trace_emptied) return;
  trace_emptied = true;
  if (trace_is_regular && os_empty(trace_file) != 0) trace_failed(errno);
}

static void trace_frame(const char *label, const uint8_t *pixels, const uint8_t *dac, double ms) {
  if (trace_file) {
    empty_trace();
    unsigned long fb = crc32_of(pixels, VGA_PIXELS);
    unsigned long pal = crc32_of(dac, VGA_DAC_BYTES);
    // Flushed at each line, so that a live run can be followed while it plays (Windows' C library has no line
    // buffering to do it).
    if (std::fprintf(trace_file, "%s %08lx %08lx %.3f\n", label, fb, pal, ms) < 0 || std::fflush(trace_file) != 0 ||
        std::ferror(trace_file))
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
  if (trace_file && !complete) os_drop_unwritten(trace_file);
  if (!trace_file || end_trace(false, &err)) return status;
  if (err == EPIPE) return complete ? OS_STATUS_BROKEN_PIPE : status;
  std::fprintf(stderr, "mode13: cannot write %s: %s\n", trace_name.c_str(), std::strerror(err));
  return complete ? EXIT_OUTPUT_FAILED : status;
}
