#include "pictures/picture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "clock.h"
#include "display/screen.h"
#include "frame.h"
#include "sys.h"

uint8_t picture_buffer[PICTURE_BUFFER_BYTES];

// The sampler's index window is 65536 bytes from the first pixel; the tail behind the picture stays zero.
static uint8_t texture_storage[PICTURE_BUFFER_BYTES + TEXTURE_TAIL_BYTES];
uint8_t *const texture_buffer = texture_storage;

// The header of a picture that shows upright in its true colours: 320x200, 8-bit indices into a colour map
// of 256 entries of 24 bits, uncompressed, no image ID, bottom row first. Only told, never obeyed: the bytes
// are taken from their fixed offsets whatever it says.
static bool picture_header(const uint8_t *h) {
  auto u16 = [h](int at) { return h[at] | h[at + 1] << 8; };
  return h[0] == 0 && h[1] == 1 && h[2] == 1 && u16(3) == 0 && u16(5) == 256 && h[7] == 24 && u16(12) == SCREEN_WIDTH &&
         u16(14) == SCREEN_HEIGHT && h[16] == 8 && (h[17] & 0x3F) == 0;
}

void load_picture(const char *name, uint8_t *buffer) {
  FILE *f = sys_open_data(name, "rb");
  if (!f) {
    // Read as a file of no bytes: the buffer keeps what it held, and the show goes on.
    sys_data_fault(name, "mode13: cannot open %s: %s", name, sys_error_text(errno));
    return;
  }
  // The header is read past, as a seek to the colour map would go past it, so that what it says can be told.
  uint8_t header[PICTURE_HEADER_BYTES];
  size_t got = std::fread(header, 1, sizeof header, f);
  // A short file simply leaves the rest of the buffer as it was.
  size_t map = got == sizeof header ? std::fread(buffer, 1, PICTURE_MAP_BYTES, f) : 0;
  size_t pixels = map == PICTURE_MAP_BYTES ? std::fread(buffer + PICTURE_MAP_BYTES, 1, PICTURE_PIXEL_BYTES, f) : 0;
  size_t total = got + map + pixels;
  const size_t whole = PICTURE_HEADER_BYTES + PICTURE_BUFFER_BYTES;
  if (std::ferror(f))
    sys_data_fault(name, "mode13: cannot read %s: %s", name, std::strerror(errno));
  else if (total == 0)
    sys_data_fault(name, "mode13: %s is empty", name);
  else if (got == sizeof header && !picture_header(header))
    sys_data_fault(name, "mode13: %s is not a 320x200 TGA picture of 256 colours", name);
  else if (total < whole)
    sys_data_fault(name, "mode13: %s is cut short: %zu of its %zu bytes", name, total, whole);
  std::fclose(f);
}

void load_picture_palette(const uint8_t *buffer) {
  for (int n = 0; n < 256; n++) set_dac_entry(n, buffer[3 * n + 2] >> 2, buffer[3 * n + 1] >> 2, buffer[3 * n] >> 2);
}

void show_picture(const char *name) {
  load_picture(name, picture_buffer);
  load_picture_palette(picture_buffer);
  const uint8_t *pixels = picture_buffer + PICTURE_MAP_BYTES;
  for (int y = 0; y < SCREEN_HEIGHT; y++)
    for (int x = 0; x < SCREEN_WIDTH; x++)
      frame_buffer[y * SCREEN_WIDTH + x] = pixels[(SCREEN_HEIGHT - 1 - y) * SCREEN_WIDTH + x];
  end_of_frame(name, FRAME_PICTURE);
  wait_ms(PICTURE_HOLD_MS);
}
