// A frame as a 320x200 palette PNG without libpng and zlib, which the browser build has not: the same image
// as the native file, its pixel rows kept in deflate's stored blocks (a PNG of some 65 KB, for a screenshot).
#include <cerrno>
#include <cstdio>
#include <vector>

#include "record/crc32.h"
#include "record/trace.h"
#include "vga.h"

static void put32(std::vector<uint8_t> &out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

static void chunk(std::vector<uint8_t> &out, const char *type, const std::vector<uint8_t> &data) {
  put32(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put32(out, crc32_of(body.data(), body.size()));
}

// A zlib stream of stored blocks, each up to 65535 bytes.
static std::vector<uint8_t> zlib_stored(const std::vector<uint8_t> &raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  do {
    size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;  // Adler-32
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, b << 16 | a);
  return z;
}

int write_frame_png(const char *path, const uint8_t *pixels, const uint8_t *dac) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<uint8_t> header;
  put32(header, VGA_WIDTH);
  put32(header, VGA_HEIGHT);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit palette indices, no interlace
  chunk(png, "IHDR", header);
  std::vector<uint8_t> colours;
  for (int i = 0; i < VGA_DAC_BYTES; i++) colours.push_back(dac_to_8bit(dac[i]));
  chunk(png, "PLTE", colours);
  std::vector<uint8_t> raw;
  for (int y = 0; y < VGA_HEIGHT; y++) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), pixels + y * VGA_WIDTH, pixels + (y + 1) * VGA_WIDTH);
  }
  chunk(png, "IDAT", zlib_stored(raw));
  chunk(png, "IEND", {});
  FILE *f = std::fopen(path, "wb");
  if (!f) return errno;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  int err = ok ? 0 : errno ? errno : EIO;
  if (std::fclose(f) != 0 && !err) err = errno ? errno : EIO;
  return err;
}
