#include "record/crc32.h"

#include <libdeflate.h>

// libdeflate's takes a quarter of zlib's time.
uint32_t crc32_of(const uint8_t *bytes, size_t n) { return libdeflate_crc32(0, bytes, n); }
