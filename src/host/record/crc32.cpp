#include "record/crc32.h"

#if defined(__EMSCRIPTEN__)
#include <zlib.h>

// The web build has no libdeflate; zlib, which it links for the PNG writer, has the same CRC-32.
uint32_t crc32_of(const uint8_t *bytes, size_t n) { return uint32_t(crc32(0, bytes, uInt(n))); }
#else
#include <libdeflate.h>

// libdeflate's takes a quarter of zlib's time.
uint32_t crc32_of(const uint8_t *bytes, size_t n) { return libdeflate_crc32(0, bytes, n); }
#endif
