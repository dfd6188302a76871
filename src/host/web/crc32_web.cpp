// The trace's CRC-32 without libdeflate, which the browser build has not: the same polynomial, a byte at a
// time from a table (the whole show's frames take a few tens of milliseconds this way).
#include "record/crc32.h"

static uint32_t table[256];

static void make_table(void) {
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
}

uint32_t crc32_of(const uint8_t *bytes, size_t n) {
  if (!table[1]) make_table();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) c = table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}
