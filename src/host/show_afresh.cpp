/*
 * Zeroes the picture buffer and the texture buffer, the latter including its tail.
 */
#include "show_afresh.h"

#include <cstring>

#include "pictures/picture.h"

void show_load_afresh(void) {
  std::memset(picture_buffer, 0, PICTURE_BUFFER_BYTES);
  std::memset(texture_buffer, 0, PICTURE_BUFFER_BYTES + TEXTURE_TAIL_BYTES);
}
