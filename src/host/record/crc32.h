// The CRC-32 of zip and PNG (zlib's crc32), as the trace stamps its frames with it.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t crc32_of(const uint8_t *bytes, size_t n);
