// The S3M writer, checked byte by byte where the layout is fixed and through libopenmpt for meaning.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <numbers>

#include "pitch.h"
#include "preview/song_render.h"
#include "s3m/s3m_writer.h"

namespace {

using testing_support::pitch;

// Little-endian, low byte first. There is no bounds check, so the caller must know that at + 1
// lies inside the vector.
uint16_t u16(const std::vector<uint8_t> &b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
// Low word first. The high word is widened before the shift, since 0x8000 or more moved up 16
// places would not fit a signed int.
uint32_t u32(const std::vector<uint8_t> &b, size_t at) {
  return u16(b, at) | static_cast<uint32_t>(u16(b, at + 2)) << 16;
}

// A sine of `period` samples, `cycles` times over.
s3m::Sample sine(bool sixteen_bit, int period, int cycles, bool loop, uint32_t c2spd) {
  s3m::Sample s;
  s.name = sixteen_bit ? "sine 16" : "sine 8";
  s.filename = "SINE.RAW";
  s.sixteen_bit = sixteen_bit;
  // Both depths share the 16-bit data vector, so the 8-bit peak of 80 has to stay within -128 to
  // 127 by itself.
  const double full = sixteen_bit ? 20000 : 80;
  for (int i = 0; i < period * cycles; ++i)
    s.data.push_back(static_cast<int16_t>(std::lround(full * std::sin(2 * std::numbers::pi * i / period))));
  s.loop = loop;
  // The loop leaves out the first cycle and runs to the end of the data. With period 50 and 40
  // cycles it is 50 to 2000, exactly 39 cycles, so the wave meets itself in phase.
  s.loop_begin = loop ? static_cast<uint32_t>(period) : 0;
  s.loop_end = loop ? static_cast<uint32_t>(s.data.size()) : 0;
  s.c2spd = c2spd;
  s.volume = 48;
  return s;
}

// Three channels, two patterns, a looped 8-bit and a one-shot 16-bit instrument.
s3m::Module fixture() {
  s3m::Module m;
  m.title = "fixture";
  m.initial_speed = 4;
  m.initial_tempo = 140;
  m.global_volume = 60;
  // The tests find the first number of each pair in the header's channel bytes and the second in
  // the low half of its panning byte.
  m.channels = {{0, 2}, {8, 13}, {1, 7}};
  m.samples = {sine(false, 50, 40, true, 22050), sine(true, 100, 20, false, 44100)};
  s3m::Pattern a, b;
  // The cells cover different mixes of columns: a full event, a note without volume, a cut, and a
  // volume with an effect but no note on the last row. The tests below spell these out, so
  // changing a cell means changing them too.
  a.rows[0][0] = {s3m::note(4, 9), 1, 40, s3m::command('H'), 0x24};
  a.rows[5][1] = {s3m::note(2, 0), 2, s3m::kVolumeNone, 0, 0};
  a.rows[10][2] = {s3m::kNoteCut, 0, s3m::kVolumeNone, 0, 0};
  a.rows[63][2] = {s3m::kNoteNone, 0, 12, s3m::command('D'), 0x04};
  b.rows[1][1] = {s3m::note(5, 11), 2, 64, s3m::command('J'), 0x37};
  m.patterns = {a, b};
  // Pattern 1 comes first, so order numbers and pattern numbers cannot be confused unnoticed, and
  // the skip marker sits between real entries.
  m.orders = {1, 0, s3m::kOrderSkip, 1};
  return m;
}

TEST(S3mWriter, HeaderIsScreamTracker320) {
  const std::vector<uint8_t> f = s3m::write(fixture());
  EXPECT_EQ(std::string(f.begin(), f.begin() + 7), "fixture");
  EXPECT_EQ(f[28], 0x1A);
  EXPECT_EQ(f[29], 16);
  EXPECT_EQ(u16(f, 32), 6);  // four orders and the end marker, padded to an even count
  EXPECT_EQ(u16(f, 34), 2);
  EXPECT_EQ(u16(f, 36), 2);
  EXPECT_EQ(u16(f, 40), 0x1320);
  EXPECT_EQ(u16(f, 42), 2);
  EXPECT_EQ(std::string(f.begin() + 44, f.begin() + 48), "SCRM");
  EXPECT_EQ(f[48], 60);
  EXPECT_EQ(f[49], 4);
  EXPECT_EQ(f[50], 140);
  EXPECT_EQ(f[51], 0x80 | 48);
  EXPECT_EQ(f[52], 16);
  EXPECT_EQ(f[53], 252);
  // The three channel settings appear as given, and the first entry past them is 255 for an unused
  // channel.
  EXPECT_EQ(f[64], 0);
  EXPECT_EQ(f[65], 8);
  EXPECT_EQ(f[66], 1);
  EXPECT_EQ(f[67], 255);
  // The order list follows the 32 channel bytes that start at 64. Its six entries end at 102,
  // where the pointer lists begin; the second 255 is the padding.
  const std::vector<uint8_t> orders(f.begin() + 96, f.begin() + 102);
  EXPECT_EQ(orders, (std::vector<uint8_t>{1, 0, 254, 1, 255, 255}));
  // Panning table after the two pointer lists.
  const size_t pan = 102 + 2 * 2 + 2 * 2;
  // Each byte is 0x20 with the channel's pan in the low four bits, so pan 13 gives 0x2D. The
  // fourth channel does not exist and stays 0.
  EXPECT_EQ(f[pan], 0x22);
  EXPECT_EQ(f[pan + 1], 0x2D);
  EXPECT_EQ(f[pan + 2], 0x27);
  EXPECT_EQ(f[pan + 3], 0);
}

TEST(S3mWriter, ParapointersLandOnAlignedBlocks) {
  const s3m::Module m = fixture();
  const std::vector<uint8_t> f = s3m::write(m);
  for (size_t i = 0; i < m.samples.size(); ++i) {
    // Pointers count blocks of 16 bytes, so a stored 0x20 means offset 512.
    const size_t at = u16(f, 102 + 2 * i) * size_t{16};
    // The instrument header is 80 bytes long; stopping here keeps the reads below inside the file.
    ASSERT_LT(at + 80, f.size());
    EXPECT_EQ(f[at], 1);
    EXPECT_EQ(std::string(f.begin() + at + 76, f.begin() + at + 80), "SCRS");
    // The length counts samples, not bytes: the 16-bit instrument also says 2000 although its data
    // takes 4000 bytes.
    EXPECT_EQ(u32(f, at + 16), m.samples[i].data.size());
    EXPECT_EQ(u32(f, at + 32), m.samples[i].c2spd);
    EXPECT_EQ(f[at + 28], 48);
    EXPECT_EQ(f[at + 31], i == 0 ? 1 : 4);  // 8-bit looped, 16-bit one-shot
    EXPECT_NE(u16(f, at + 40), 0) << "ST3 records where the sample sat in GUS memory";
    // The data pointer has 24 bits, with its top byte stored ahead of the low word, and also
    // counts 16-byte blocks. The second sample is compared because the first is sin 0, which is
    // silence. The 8-bit value 10 is stored as 138, and the 16-bit value 1256 as 34024.
    const size_t data = (size_t{f[at + 13]} << 16 | u16(f, at + 14)) * 16;
    const s3m::Sample &s = m.samples[i];
    if (s.sixteen_bit)
      EXPECT_EQ(u16(f, data + 2), static_cast<uint16_t>(s.data[1] + 32768));
    else
      EXPECT_EQ(f[data + 1], static_cast<uint8_t>(s.data[1] + 128));
  }
  for (size_t p = 0; p < m.patterns.size(); ++p) {
    // 106 is 102 plus the two instrument pointers of two bytes each, so this offset depends on the
    // fixture having two samples.
    const size_t at = u16(f, 106 + 2 * p) * size_t{16};
    const std::vector<uint8_t> packed = s3m::pack_pattern(m.patterns[p], 3);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + at, f.begin() + at + packed.size()), packed);
  }
}

TEST(S3mWriter, PacksOnlyTheColumnsThatAreSet) {
  s3m::Pattern p;
  // An empty pattern still takes a two-byte length and one end byte for each of its 64 rows.
  EXPECT_EQ(s3m::pack_pattern(p, 4).size(), 2u + 64u);
  p.rows[0][3] = {s3m::note(4, 0), 7, s3m::kVolumeNone, 0, 0};
  p.rows[0][1] = {s3m::kNoteNone, 0, 33, s3m::command('A'), 6};
  const std::vector<uint8_t> packed = s3m::pack_pattern(p, 4);
  // Events come out in channel order, whatever order they were set in. The low bits of the first
  // byte hold the channel; 0x20 announces note and instrument, 0x40 volume, 0x80 command and
  // parameter. The closing 0 ends the row.
  const std::vector<uint8_t> row0 = {0x01 | 0x40 | 0x80, 33, 1, 6, 0x03 | 0x20, 0x40, 7, 0};
  // The stored length includes its own two bytes.
  EXPECT_EQ(u16(packed, 0), packed.size());
  EXPECT_EQ(std::vector<uint8_t>(packed.begin() + 2, packed.begin() + 2 + row0.size()), row0);
}

TEST(S3mWriter, LibopenmptReadsWhatWasWritten) {
  const s3m::Module m = fixture();
  openmpt::module mod(s3m::write(m));
  EXPECT_EQ(mod.get_metadata("type"), "s3m");
  EXPECT_EQ(mod.get_metadata("tracker").rfind("Scream Tracker 3.20", 0), 0u) << mod.get_metadata("tracker");
  EXPECT_EQ(mod.get_metadata("title"), "fixture");
  EXPECT_EQ(mod.get_num_channels(), 3);
  EXPECT_EQ(mod.get_num_patterns(), 2);
  EXPECT_EQ(mod.get_num_samples(), 2);
  EXPECT_EQ(mod.get_sample_names(), (std::vector<std::string>{"sine 8", "sine 16"}));
  ASSERT_EQ(mod.get_num_orders(), 4) << "the order list ends at the first end marker";
  EXPECT_EQ(mod.get_order_pattern(0), 1);
  EXPECT_EQ(mod.get_order_pattern(1), 0);
  EXPECT_GE(mod.get_order_pattern(2), mod.get_num_patterns()) << "the skip marker names no pattern";
  EXPECT_EQ(mod.get_order_pattern(3), 1);
  EXPECT_EQ(mod.get_pattern_num_rows(0), 64);
  using openmpt::module;
  auto cell = [&](int pattern, int row, int channel, int what) {
    return mod.get_pattern_row_channel_command(pattern, row, channel, what);
  };
  // libopenmpt counts notes from 1 = C-0 and shows ST3's C-4 as C-5.
  EXPECT_EQ(cell(0, 0, 0, module::command_note), 12 * 5 + 9 + 1);
  EXPECT_EQ(cell(0, 0, 0, module::command_instrument), 1);
  EXPECT_EQ(cell(0, 0, 0, module::command_volume), 40);
  EXPECT_EQ(cell(0, 0, 0, module::command_parameter), 0x24);
  // Volumes show in hex there.
  EXPECT_EQ(mod.format_pattern_row_channel(0, 0, 0), "A-5 01v28 H24");
  EXPECT_EQ(mod.format_pattern_row_channel(0, 5, 1), "C-3 02 .. ...");
  EXPECT_EQ(mod.format_pattern_row_channel(0, 10, 2), "^^^ .. .. ...");
  EXPECT_EQ(mod.format_pattern_row_channel(0, 63, 2), "... ..v0C D04");
  EXPECT_EQ(mod.format_pattern_row_channel(1, 1, 1), "B-6 02v40 J37");
  EXPECT_EQ(mod.format_pattern_row_channel(1, 2, 1), "... .. .. ...");
}

// One note of one instrument, rendered for a pattern's length.
preview::Render play(const s3m::Sample &s, uint8_t note) {
  s3m::Module m;
  m.channels = {{0, 7}};
  m.samples = {s};
  s3m::Pattern p;
  p.rows[0][0] = {note, 1, s3m::kVolumeNone, 0, 0};
  m.patterns = {p};
  m.orders = {0};
  return preview::render_song(s3m::write(m));
}

TEST(S3mWriter, SamplesPlayAtTheirRateLengthAndLoop) {
  // 8-bit, period 50 at C2Spd 22050: 441 Hz at C-4, 882 Hz an octave up; looped, so it sounds on.
  const preview::Render looped = play(sine(false, 50, 40, true, 22050), s3m::note(5, 0));
  // The bounds leave out 441 and 1764 Hz, the octaves on either side.
  EXPECT_NEAR(pitch(looped, 0.2, 600, 1200), 882, 12);
  // Without the loop, the 2000 samples played at 44100 a second would be over after 0.045 s.
  EXPECT_GT(preview::measure(looped, 2.0, 3.0).rms_db, -40);
  // 16-bit, period 100 at 44100: 441 Hz for 2000 samples, so silent after 2000/44100 s.
  const preview::Render once = play(sine(true, 100, 20, false, 44100), s3m::note(4, 0));
  // The note lasts only about 0.045 s, so the pitch is taken near its start, and the two level
  // checks stay clear of the end on either side.
  EXPECT_NEAR(pitch(once, 0.005, 300, 600), 441, 6);
  EXPECT_GT(preview::measure(once, 0.0, 0.04).rms_db, -30);
  EXPECT_LT(preview::measure(once, 0.06, 1.0).rms_db, -90);
}

TEST(S3mWriter, RefusesWhatCannotBeStored) {
  struct Case {
    const char *what;
    void (*spoil)(s3m::Module &);
  };
  // Most values sit just past a limit of the fixture: patterns are 0 and 1, instruments 1 and 2,
  // channels 0 to 2. In 0x4C the low four bits are the semitone, which stops at 11.
  const Case cases[] = {
      {"long title", [](s3m::Module &m) { m.title = std::string(28, 'x'); }},
      {"no channels", [](s3m::Module &m) { m.channels.clear(); }},
      {"order of a missing pattern", [](s3m::Module &m) { m.orders.push_back(2); }},
      {"loop beyond the data", [](s3m::Module &m) { m.samples[0].loop_end = 5000; }},
      {"8-bit value out of range", [](s3m::Module &m) { m.samples[0].data[3] = 300; }},
      {"missing instrument", [](s3m::Module &m) { m.patterns[0].rows[1][0].instrument = 3; }},
      {"event beyond the channels", [](s3m::Module &m) { m.patterns[0].rows[1][3].note = s3m::note(4, 0); }},
      {"volume above 64", [](s3m::Module &m) { m.patterns[0].rows[1][0].volume = 65; }},
      {"semitone 12", [](s3m::Module &m) { m.patterns[0].rows[1][0].note = 0x4C; }},
  };
  for (const Case &c : cases) {
    // Each case spoils a new copy, so one case's damage cannot cause the next one's exception.
    s3m::Module m = fixture();
    c.spoil(m);
    EXPECT_THROW(s3m::write(m), std::invalid_argument) << c.what;
  }
}

}  // namespace
