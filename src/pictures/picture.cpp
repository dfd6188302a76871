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

void load_picture(const char *name, uint8_t *buffer) {
  FILE *f = sys_open_data(name, "rb");
  if (!f) {
    // Read as a file of no bytes: the buffer keeps what it held, and the show goes on.
    std::fprintf(stderr, "mode13: cannot open %s: %s\n", name, sys_error_text(errno));
    return;
  }
  std::fseek(f, PICTURE_HEADER_BYTES, SEEK_SET);
  // A short file simply leaves the rest of the buffer as it was, so the pixels' count is not looked at.
  if (std::fread(buffer, 1, PICTURE_MAP_BYTES, f) == PICTURE_MAP_BYTES) {
    const size_t pixels_read = std::fread(buffer + PICTURE_MAP_BYTES, 1, PICTURE_PIXEL_BYTES, f);
    (void)pixels_read;
  }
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
