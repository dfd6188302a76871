#include "rec_wav.h"

#include "sound.h"

static void write_wav_header(FILE *f, int64_t samples) {
  // 32-bit float stereo at the mixing rate; the sizes are written again once the length is known. The RIFF
  // size counts everything after its own 8 bytes: 50 of the 58-byte header (fmt with its extension size
  // field, and fact), then the data.
  uint32_t data = uint32_t(samples * 8), riff = data + 50;
  auto u32 = [f](uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [f](uint16_t v) { std::fwrite(&v, 2, 1, f); };
  std::fwrite("RIFF", 1, 4, f);
  u32(riff);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(18);
  u16(3);  // IEEE float
  u16(2);
  u32(SOUND_MIXING_RATE);
  u32(SOUND_MIXING_RATE * 8);
  u16(8);
  u16(32);
  u16(0);
  std::fwrite("fact", 1, 4, f);
  u32(4);
  u32(uint32_t(samples));
  std::fwrite("data", 1, 4, f);
  u32(data);
}

FILE *wav_create(const char *path) {
  FILE *f = std::fopen(path, "wb");
  if (f) write_wav_header(f, 0);
  return f;
}

void wav_write(FILE *f, const float *stereo, size_t n) { std::fwrite(stereo, sizeof(float) * 2, n, f); }

bool wav_finish(FILE *f, int64_t samples) {
  bool ok = std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) write_wav_header(f, samples);
  return std::fclose(f) == 0 && ok;
}
