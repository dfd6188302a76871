#include "record/wav.h"

#include <cerrno>
#include <cstring>

#include "host_os.h"
#include "sound.h"

enum { WAV_HEADER_BYTES = 58 };

// A stream's sizes, unknown as it is written: the RIFF and data sizes at their largest, "to the end of the
// stream", and no count in fact, as ffmpeg writes a WAV to a pipe and the readers of streams take it.
constexpr int64_t STREAM_SAMPLES = -1;

static bool write_wav_header(FILE *f, int64_t samples) {
  // 32-bit float stereo at the mixing rate; the sizes are written again once the length is known. The RIFF
  // size counts everything after its own 8 bytes: 50 of the 58-byte header (fmt with its extension size
  // field, and fact), then the data.
  bool stream = samples == STREAM_SAMPLES;
  uint32_t data = stream ? 0xFFFFFFFFu : uint32_t(samples * 8), riff = stream ? data : data + 50;
  uint8_t header[WAV_HEADER_BYTES], *p = header;
  auto bytes = [&p](const void *v, size_t n) {
    std::memcpy(p, v, n);
    p += n;
  };
  auto u32 = [&bytes](uint32_t v) { bytes(&v, 4); };
  auto u16 = [&bytes](uint16_t v) { bytes(&v, 2); };
  bytes("RIFF", 4);
  u32(riff);
  bytes("WAVEfmt ", 8);
  u32(18);
  u16(3);  // IEEE float
  u16(2);
  u32(SOUND_MIXING_RATE);
  u32(SOUND_MIXING_RATE * 8);
  u16(8);
  u16(32);
  u16(0);
  bytes("fact", 4);
  u32(4);
  u32(stream ? 0 : uint32_t(samples));
  bytes("data", 4);
  u32(data);
  return std::fwrite(header, 1, sizeof header, f) == sizeof header;
}

FILE *wav_create(const char *path) {
  FILE *f = os_open_output(path);
  if (f && !write_wav_header(f, 0)) {
    int err = errno;
    std::fclose(f);
    errno = err;
    return nullptr;
  }
  return f;
}

FILE *wav_stream(int fd) {
  FILE *f = os_stream_on(fd);  // closed with the stream, standard output itself staying open
  if (!f) return nullptr;
  if (!write_wav_header(f, STREAM_SAMPLES)) {
    int err = errno;
    std::fclose(f);
    errno = err;
    return nullptr;
  }
  return f;
}

bool wav_write(FILE *f, const float *stereo, size_t n) {
  return n == 0 || std::fwrite(stereo, sizeof(float) * 2, n, f) == n;  // no samples may come with no buffer
}

bool wav_end_stream(FILE *f) {
  bool ok = std::fflush(f) == 0;
  int err = errno;
  bool closed = std::fclose(f) == 0;
  if (!ok) errno = err;
  return ok && closed;
}

bool wav_finish(FILE *f, int64_t samples) {
  // The seek writes out what is buffered, so a failure of the last samples shows here.
  bool ok = std::fseek(f, 0, SEEK_SET) == 0 && write_wav_header(f, samples) && std::fflush(f) == 0;
  int err = errno;
  bool closed = std::fclose(f) == 0;
  if (!ok) errno = err;
  return ok && closed;
}
