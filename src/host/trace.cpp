/*
 * Records the frames the show displays, as lines of checksums, as numbered PNG pictures, or both.
 * Opening checks the destinations, then registers a listener that runs for each shown frame and a
 * closer that runs at exit. The three meet only in the file-scope state below, where a null file
 * or folder means that output is off. The PNG writer uses none of that state, so it can be called
 * without opening a trace.
 */
#include "trace.h"

#include <libdeflate.h>
#include <png.h>
#include <sys/stat.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame.h"
#include "sys.h"
#include "vga.h"

static FILE *trace_file;
static bool trace_is_stdout;
// Borrowed from the caller of trace_open, not copied: the string must stay valid while frames are
// recorded.
static const char *frames_folder;
static long lines;  // frames recorded so far, traced or not

// Records a shown frame: label is "picture <name>" or "<scene> <k>"; ms is its show-clock stamp.
static void trace_frame(const char *label, const uint8_t *pixels, const uint8_t *dac, double ms);
static int trace_close(int status);

bool trace_open(const char *path, const char *frames_dir) {
  if (!path && !frames_dir) return true;
  if (frames_dir) {
    // An existing name is accepted here, but it may be a plain file, which the stat below turns
    // down.
    if (mkdir(frames_dir, 0777) != 0 && errno != EEXIST) {
      std::fprintf(stderr, "mode13: cannot make %s: %s\n", frames_dir, std::strerror(errno));
      return false;
    }
    struct stat st;
    if (stat(frames_dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "mode13: %s is not a folder\n", frames_dir);
      return false;
    }
    frames_folder = frames_dir;
  }
  if (path) {
    if (std::strcmp(path, "-") == 0) {
      trace_file = stdout;
      trace_is_stdout = true;
    } else if (!(trace_file = std::fopen(path, "w"))) {
      std::fprintf(stderr, "mode13: cannot write %s: %s\n", path, std::strerror(errno));
      return false;
    }
    // Line by line, so that a live run can be followed while it plays.
    setvbuf(trace_file, nullptr, _IOLBF, 0);
  }
  // Registered only once every output asked for is ready, so a failed open leaves no listener
  // behind.
  frame_add_listener(trace_frame);
  sys_at_exit(trace_close);
  return true;
}

static void trace_frame(const char *label, const uint8_t *pixels, const uint8_t *dac, double ms) {
  if (trace_file) {
    // The CRC-32 of zip and PNG, as zlib computes it; libdeflate's takes a quarter of the time.
    unsigned long fb = libdeflate_crc32(0, pixels, VGA_PIXELS);
    unsigned long pal = libdeflate_crc32(0, dac, VGA_DAC_BYTES);
    std::fprintf(trace_file, "%s %08lx %08lx %.3f\n", label, fb, pal, ms);
  }
  if (frames_folder) {
    char path[4096];
    // Numbered from 0 and padded to five digits: the twelfth frame is 00011.png.
    std::snprintf(path, sizeof path, "%s/%05ld.png", frames_folder, lines);
    if (!write_frame_png(path, pixels, dac)) {
      std::fprintf(stderr, "mode13: cannot write %s\n", path);
      frames_folder = nullptr;  // one message, not one per frame
    }
  }
  lines++;
}

// Passes the exit status through unchanged. Standard output is flushed but left open, and clearing
// trace_file makes a second call do nothing.
static int trace_close(int status) {
  if (!trace_file) return status;
  if (trace_is_stdout)
    std::fflush(trace_file);
  else
    std::fclose(trace_file);
  trace_file = nullptr;
  return status;
}

bool write_frame_png(const char *path, const uint8_t *pixels, const uint8_t *dac) {
  FILE *f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
  // cleans up here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_IHDR(png, info, VGA_WIDTH, VGA_HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; i++) {
    const uint8_t *e = dac + 3 * i;
    colours[i].red = dac_to_8bit(e[0]);
    colours[i].green = dac_to_8bit(e[1]);
    colours[i].blue = dac_to_8bit(e[2]);
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  for (int y = 0; y < VGA_HEIGHT; y++) png_write_row(png, pixels + y * VGA_WIDTH);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed write.
  return std::fclose(f) == 0;
}
