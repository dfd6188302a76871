// A frame as a 320x200 palette PNG, through libpng: --frames and the screenshots.
#include <png.h>
#include <zlib.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>

#include "host_os.h"
#include "record/png.h"
#include "vga.h"

namespace {
// Where libpng's bytes go, and the errno of the first write that failed.
struct png_sink {
  FILE *file;
  int err;
};
}  // namespace

static void sink_write(png_structp png, png_bytep data, size_t n) {
  png_sink *sink = static_cast<png_sink *>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, n, sink->file) != n) {
    sink->err = errno ? errno : EIO;
    png_error(png, "write failed");
  }
}

static void sink_flush(png_structp png) {
  png_sink *sink = static_cast<png_sink *>(png_get_io_ptr(png));
  if (std::fflush(sink->file) != 0) {
    sink->err = errno ? errno : EIO;
    png_error(png, "write failed");
  }
}

// libpng's own handler prints its message on stderr; the caller says what failed, in one line of its own.
static void png_failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }

int write_frame_png(const char *path, const uint8_t *pixels, const uint8_t *dac) {
  // Static: it is changed after the setjmp below and read after the longjmp.
  static png_sink sink;
  sink = {os_open_output(path), 0};
  if (!sink.file) return errno;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_failed, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    std::fclose(sink.file);
    return sink.err ? sink.err : ENOMEM;  // not the file: libpng itself, out of memory
  }
  png_set_write_fn(png, &sink, sink_write, sink_flush);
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
  return std::fclose(sink.file) == 0 ? 0 : errno;
}
