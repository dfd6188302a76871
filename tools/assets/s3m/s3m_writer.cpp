/*
 * Checks a module against the format's limits, then lays it out in memory as header, order list,
 * pointer tables, instrument headers, patterns and sample data. The pointer tables come before the
 * blocks they point to, so they are first written as zeros and patched once each block's place is
 * known. Blocks are aligned to 16 bytes before their paragraph number is taken. Patterns go ahead
 * of the samples because their pointers have 16 bits, while sample pointers have 24. A broken
 * limit throws before any output is built.
 */
#include "s3m/s3m_writer.h"

#include <stdexcept>

namespace s3m {
namespace {

constexpr size_t kHeaderSize = 96;
constexpr size_t kInstrumentSize = 80;
constexpr uint16_t kTrackerVersion = 0x1320;  // Scream Tracker 3.20
constexpr uint16_t kUnsignedSamples = 2;
// Tells players that a table of 32 pan bytes follows the pattern pointers.
constexpr uint8_t kUsePanningTable = 252;

// A growing buffer that writes its numbers low byte first, whatever the machine's own order.
class Bytes {
 public:
  std::vector<uint8_t> data;

  size_t size() const { return data.size(); }
  void u8(uint8_t v) { data.push_back(v); }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v & 0xFF));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v & 0xFFFF));
    u16(static_cast<uint16_t>(v >> 16));
  }
  // Fills exactly `width` bytes, padding with zeros or cutting. Text that fills the width gets no
  // terminator, as the four-letter tags need.
  void text(const std::string &s, size_t width) {
    for (size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
  }
  void zeros(size_t n) { data.insert(data.end(), n, 0); }
  // Parapointers count 16-byte paragraphs, so every block starts on one.
  void align16() { zeros((16 - size() % 16) % 16); }
  // Overwrites two bytes that must already be there; the buffer does not grow.
  void put_u16(size_t at, uint16_t v) {
    data[at] = static_cast<uint8_t>(v & 0xFF);
    data[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  // The paragraph number of the current end, for a parapointer that has only 16 bits.
  uint16_t paragraph() const {
    // The highest block start that fits is 0xFFFF * 16 = 1048560. The shift drops any remainder,
    // so align16 has to come first.
    if (size() >> 4 > 0xFFFF) throw std::invalid_argument("s3m: headers and patterns beyond the first megabyte");
    return static_cast<uint16_t>(size() >> 4);
  }
};

void check(bool ok, const char *what) {
  if (!ok) throw std::invalid_argument(std::string("s3m: ") + what);
}

void validate(const Module &m) {
  // The field has 28 bytes, which leaves one for the closing zero.
  check(m.title.size() <= 27, "title longer than 27 characters");
  check(!m.channels.empty() && m.channels.size() <= kMaxChannels, "needs 1 to 32 channels");
  // With the end marker and a possible pad byte, 254 orders become 256.
  check(m.orders.size() <= 254, "too many orders");
  check(m.samples.size() <= 99, "too many instruments");
  // This also keeps pattern numbers clear of the order list's markers, 254 and 255.
  check(m.patterns.size() <= 100, "too many patterns");
  check(m.global_volume <= 64, "global volume above 64");
  check(m.master_volume >= 16 && m.master_volume <= 127, "master volume outside 16..127");
  check(m.initial_speed >= 1 && m.initial_tempo >= 33, "speed or tempo out of range");
  for (uint8_t o : m.orders)
    check(o == kOrderEnd || o == kOrderSkip || o < m.patterns.size(), "order names a missing pattern");
  for (const Channel &c : m.channels) check(c.setting < 16 && c.pan < 16, "channel setting or pan out of range");
  for (const Sample &s : m.samples) {
    check(s.name.size() <= 27 && s.filename.size() <= 12, "instrument name too long");
    check(s.volume <= 64, "instrument volume above 64");
    // loop_end may equal the sample's length, as it is one past the last looped sample.
    check(!s.loop || (s.loop_begin < s.loop_end && s.loop_end <= s.data.size()), "loop outside the sample");
    if (!s.sixteen_bit)
      for (int16_t v : s.data) check(v >= -128 && v <= 127, "8-bit sample value out of range");
  }
  for (const Pattern &p : m.patterns)
    for (const auto &row : p.rows)
      for (size_t ch = 0; ch < row.size(); ++ch) {
        const Cell &c = row[ch];
        // Rows always hold 32 cells but only the module's channels are packed, so an event further
        // right would vanish silently.
        check(ch < m.channels.size() || c.empty(), "event in a channel the module does not have");
        // 0x7B, the B of octave 7, is the highest note; 0x4C fails because its semitone is 12.
        check(c.note == kNoteNone || c.note == kNoteCut || ((c.note & 0x0F) < 12 && (c.note >> 4) < 8), "bad note");
        check(c.instrument <= m.samples.size(), "event names a missing instrument");
        check(c.volume == kVolumeNone || c.volume <= 64, "volume above 64");
        check(c.command <= 26, "bad effect command");
      }
}

// Adding half the range turns signed into unsigned: in 8 bits -128, 0 and 127 become 0, 128 and
// 255.
void write_sample_data(Bytes &out, const Sample &s) {
  for (int16_t v : s.data) {
    if (s.sixteen_bit)
      out.u16(static_cast<uint16_t>(v + 32768));
    else
      out.u8(static_cast<uint8_t>(v + 128));
  }
}

}  // namespace

// Only cells with something in them are stored, each as a mask byte and the fields it announces.
// channel_count must not exceed 32, the width of a row.
std::vector<uint8_t> pack_pattern(const Pattern &pattern, int channel_count) {
  Bytes out;
  // Holds the place of the length, which is known only at the end.
  out.u16(0);
  for (const auto &row : pattern.rows) {
    for (int ch = 0; ch < channel_count; ++ch) {
      const Cell &c = row[ch];
      // Note and instrument share one flag, so an instrument alone is stored with the note byte
      // 255.
      const bool has_note = c.note != kNoteNone || c.instrument != 0;
      const bool has_volume = c.volume != kVolumeNone;
      const bool has_command = c.command != 0;
      // An info byte without a command does not count, and is dropped.
      if (!has_note && !has_volume && !has_command) continue;
      // The low five bits hold the channel, 0 to 31. A note and a volume in channel 3 give 3 |
      // 0x20 | 0x40 = 0x63.
      out.u8(static_cast<uint8_t>(ch | (has_note ? 0x20 : 0) | (has_volume ? 0x40 : 0) | (has_command ? 0x80 : 0)));
      if (has_note) {
        out.u8(c.note);
        out.u8(c.instrument);
      }
      if (has_volume) out.u8(c.volume);
      if (has_command) {
        out.u8(c.command);
        out.u8(c.info);
      }
    }
    // Zero ends the row. No event can be mistaken for it, since a stored cell has at least one
    // flag set.
    out.u8(0);
  }
  // An empty pattern takes 2 + 64 = 66 bytes and a full one 2 + 64 * (32 * 6 + 1) = 12354, so the
  // length fits 16 bits.
  out.put_u16(0, static_cast<uint16_t>(out.size()));
  return out.data;
}

std::vector<uint8_t> write(const Module &m) {
  validate(m);
  // ST3 keeps the order count even, padding with end markers.
  std::vector<uint8_t> orders = m.orders;
  orders.push_back(kOrderEnd);
  // Three orders and their marker make 4 and need no pad; four make 5, padded to 6.
  if (orders.size() % 2) orders.push_back(kOrderEnd);

  Bytes out;
  out.text(m.title, 28);
  out.u8(0x1A);
  out.u8(16);  // file type: ST3 module
  out.u16(0);
  out.u16(static_cast<uint16_t>(orders.size()));
  out.u16(static_cast<uint16_t>(m.samples.size()));
  out.u16(static_cast<uint16_t>(m.patterns.size()));
  out.u16(0);  // flags
  out.u16(kTrackerVersion);
  out.u16(kUnsignedSamples);
  out.text("SCRM", 4);
  out.u8(m.global_volume);
  out.u8(m.initial_speed);
  out.u8(m.initial_tempo);
  out.u8(static_cast<uint8_t>(m.master_volume | (m.stereo ? 0x80 : 0)));
  out.u8(m.ultra_click);
  out.u8(kUsePanningTable);
  out.zeros(8);
  out.u16(0);  // no special data
  // These 32 settings end the fixed 96-byte header; 255 marks a channel as unused.
  for (size_t ch = 0; ch < kMaxChannels; ++ch) out.u8(ch < m.channels.size() ? m.channels[ch].setting : 255);

  for (uint8_t o : orders) out.u8(o);
  // Remembers where the table starts, so that each entry can be patched by its index.
  const size_t instrument_pointers = out.size();
  out.zeros(2 * m.samples.size());
  const size_t pattern_pointers = out.size();
  out.zeros(2 * m.patterns.size());
  // Bit 0x20 says that the pan value is to be used: pan 8 is written as 0x28.
  for (size_t ch = 0; ch < kMaxChannels; ++ch)
    out.u8(ch < m.channels.size() ? static_cast<uint8_t>(0x20 | m.channels[ch].pan) : 0);

  // Instrument headers; their sample pointers are filled in once the sample data is placed.
  std::vector<size_t> header_at;
  uint32_t gus_address = 0;  // where ST3 would have put the sample in GUS memory, in 32-byte units
  for (size_t i = 0; i < m.samples.size(); ++i) {
    const Sample &s = m.samples[i];
    out.align16();
    header_at.push_back(out.size());
    out.put_u16(instrument_pointers + 2 * i, out.paragraph());
    out.u8(1);  // PCM instrument
    out.text(s.filename, 12);
    // The type byte and the file name take 13 bytes, so this gap is at offset 13 of the header,
    // where the last loop writes.
    out.zeros(3);  // sample parapointer, patched below
    // Length and loop points count samples, not bytes, even for 16-bit data.
    out.u32(static_cast<uint32_t>(s.data.size()));
    out.u32(s.loop ? s.loop_begin : 0);
    out.u32(s.loop ? s.loop_end : 0);
    out.u8(s.volume);
    out.u8(0);
    out.u8(0);  // not packed
    out.u8(static_cast<uint8_t>((s.loop ? 1 : 0) | (s.sixteen_bit ? 4 : 0)));
    out.u32(s.c2spd);
    out.zeros(4);
    gus_address += 1;
    out.u16(static_cast<uint16_t>(gus_address));
    out.u16(0);
    out.u32(0);
    // Rounds up to whole units: after a first sample of 100 bytes at address 1, which takes 4
    // units, the next one gets address 6.
    gus_address += static_cast<uint32_t>((s.data.size() * (s.sixteen_bit ? 2 : 1) + 31) / 32);
    out.text(s.name, 28);
    out.text("SCRS", 4);
  }

  for (size_t p = 0; p < m.patterns.size(); ++p) {
    out.align16();
    out.put_u16(pattern_pointers + 2 * p, out.paragraph());
    const std::vector<uint8_t> packed = pack_pattern(m.patterns[p], static_cast<int>(m.channels.size()));
    out.data.insert(out.data.end(), packed.begin(), packed.end());
  }

  for (size_t i = 0; i < m.samples.size(); ++i) {
    out.align16();
    const uint32_t pointer = static_cast<uint32_t>(out.size() >> 4);
    // The pointer's top byte comes first, then its low word in the usual order: data at 0x123450
    // is paragraph 0x12345, stored as 01 45 23.
    out.data[header_at[i] + 13] = static_cast<uint8_t>(pointer >> 16);
    out.put_u16(header_at[i] + 14, static_cast<uint16_t>(pointer & 0xFFFF));
    write_sample_data(out, m.samples[i]);
  }
  return out.data;
}

}  // namespace s3m
