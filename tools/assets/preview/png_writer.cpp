/*
 * Writes an Image to a PNG file through libpng, one row at a time. Opaque rows go to the library
 * straight from the image, while rows with alpha are first interleaved into a buffer. Failures
 * leave as exceptions, including those that libpng reports by jumping back.
 */
#include "preview/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace preview {

void write_png(const std::string &path, const Image &image) {
  const bool with_alpha = !image.alpha.empty();
  if (with_alpha && image.alpha.size() != static_cast<size_t>(image.width) * image.height)
    throw std::invalid_argument("the alpha channel does not cover the image");
  // Made before libpng may jump back past it on an error.
  std::vector<uint8_t> row(with_alpha ? static_cast<size_t>(image.width) * 4 : 0);
  std::unique_ptr<FILE, int (*)(FILE *)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) throw std::runtime_error("cannot write " + path);
  // With no error handlers given, libpng prints its message to standard error and jumps to the
  // setjmp point.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("libpng: out of memory");
  }
  // An error in any libpng call below comes back here with a nonzero value. The jump runs no
  // destructors, so nothing that owns memory may be created between here and the end of writing.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + path);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, image.width, image.height, 8, with_alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    const uint8_t *rgb = &image.rgb[static_cast<size_t>(y) * image.width * 3];
    if (!with_alpha) {
      png_write_row(png, rgb);
      continue;
    }
    const uint8_t *a = &image.alpha[static_cast<size_t>(y) * image.width];
    for (size_t x = 0; x < static_cast<size_t>(image.width); ++x) {
      row[4 * x] = rgb[3 * x];
      row[4 * x + 1] = rgb[3 * x + 1];
      row[4 * x + 2] = rgb[3 * x + 2];
      row[4 * x + 3] = a[x];
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The file's deleter drops the result of fclose, so buffered data that cannot be written has to
  // show up here.
  if (std::fflush(file.get()) != 0) throw std::runtime_error("cannot write " + path);
}

}  // namespace preview
