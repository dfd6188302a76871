// What the kit's loader checks itself before the player sees a module file: open faults and the file's extents.
#include <cerrno>

#include "sound.h"
#include "sys.h"

int sound_open_error_code(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:  // a folder on the way is a file: the module does not exist either
      return SOUND_ERR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
      return SOUND_ERR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return SOUND_ERR_TOO_MANY_FILES;
    case ENOMEM:
      return SOUND_ERR_OUT_OF_MEMORY;
    case ENAMETOOLONG:
    case ELOOP:
      return SOUND_ERR_INVALID_PATH;
    case EISDIR:
    case SYS_ENOTREG:  // a FIFO or a device: not opened, so never read
    case EIO:
      return SOUND_ERR_FILE_READ;
    default:
      return SOUND_ERR_FILE_OPEN;
  }
}

namespace {

enum {
  HEADER_BYTES = SOUND_S3M_HEADER_BYTES,
  ORDER_COUNT_AT = 32,
  INSTRUMENT_COUNT_AT = 34,
  PATTERN_COUNT_AT = 36,
  SIGNATURE_AT = 44,
  PANNING_FLAG_AT = 53,
  PANNING_TABLE = 252,  // the flag's value when 32 channel pans follow the parapointers
  PANNING_BYTES = 32,
  INSTRUMENT_BYTES = 80,
  INSTRUMENT_TYPE_SAMPLE = 1,
  SAMPLE_MEMSEG_AT = 13,  // high byte, then the low word
  SAMPLE_LENGTH_AT = 16,
  SAMPLE_PACK_AT = 30,
  SAMPLE_FLAGS_AT = 31,
  SAMPLE_FLAG_STEREO = 2,
  SAMPLE_FLAG_16BIT = 4,
};

struct reader {
  const uint8_t *bytes;
  size_t size;
  bool fits(size_t at, size_t count) const { return at <= size && count <= size - at; }
  unsigned u8(size_t at) const { return bytes[at]; }
  unsigned u16(size_t at) const { return bytes[at] | unsigned(bytes[at + 1]) << 8; }
  uint32_t u32(size_t at) const { return u16(at) | uint32_t(u16(at + 2)) << 16; }
};

// A sample's header and, when it holds plain PCM, all of its data.
bool instrument_fits(const reader &r, size_t at) {
  if (!r.fits(at, INSTRUMENT_BYTES)) return false;
  if (r.u8(at) != INSTRUMENT_TYPE_SAMPLE) return true;  // empty slots and AdLib voices own no data
  if (r.u8(at + SAMPLE_PACK_AT) != 0) return true;      // packed data: its size is the player's business
  size_t data = (size_t(r.u8(at + SAMPLE_MEMSEG_AT)) << 16 | r.u16(at + SAMPLE_MEMSEG_AT + 1)) * 16;
  unsigned flags = r.u8(at + SAMPLE_FLAGS_AT);
  size_t bytes = r.u32(at + SAMPLE_LENGTH_AT);
  if (flags & SAMPLE_FLAG_16BIT) bytes *= 2;
  if (flags & SAMPLE_FLAG_STEREO) bytes *= 2;
  return r.fits(data, bytes);
}

// A packed pattern starts with its length, which counts the length word itself.
bool pattern_fits(const reader &r, size_t at) {
  if (!r.fits(at, 2)) return false;
  size_t length = r.u16(at);
  return r.fits(at, length < 2 ? 2 : length);
}

}  // namespace

int sound_check_s3m_header(const uint8_t *bytes, size_t size) {
  if (size < HEADER_BYTES) return SOUND_ERR_END_OF_FILE;
  if (bytes[SIGNATURE_AT] != 'S' || bytes[SIGNATURE_AT + 1] != 'C' || bytes[SIGNATURE_AT + 2] != 'R' ||
      bytes[SIGNATURE_AT + 3] != 'M')
    return SOUND_ERR_INVALID_MODULE;
  return SOUND_OK;
}

int sound_check_s3m(const uint8_t *bytes, size_t size) {
  reader r = {bytes, size};
  int code = sound_check_s3m_header(bytes, size);
  if (code != SOUND_OK) return code;
  size_t orders = r.u16(ORDER_COUNT_AT), instruments = r.u16(INSTRUMENT_COUNT_AT), patterns = r.u16(PATTERN_COUNT_AT);
  size_t instrument_pointers = HEADER_BYTES + orders;
  size_t pattern_pointers = instrument_pointers + 2 * instruments;
  size_t pans = r.u8(PANNING_FLAG_AT) == PANNING_TABLE ? PANNING_BYTES : 0;
  if (!r.fits(HEADER_BYTES, orders + 2 * instruments + 2 * patterns + pans)) return SOUND_ERR_END_OF_FILE;
  // A parapointer counts 16-byte paragraphs from the start of the file; 0 means the slot is empty.
  for (size_t i = 0; i < instruments; i++) {
    size_t at = size_t(r.u16(instrument_pointers + 2 * i)) * 16;
    if (at && !instrument_fits(r, at)) return SOUND_ERR_END_OF_FILE;
  }
  for (size_t i = 0; i < patterns; i++) {
    size_t at = size_t(r.u16(pattern_pointers + 2 * i)) * 16;
    if (at && !pattern_fits(r, at)) return SOUND_ERR_END_OF_FILE;
  }
  return SOUND_OK;
}
