/*
 * Turns score text into tracker cells and lays them out channel by channel in a pattern. Text is
 * split into row tokens, each token becomes one cell, and pattern() joins a part's bars and checks
 * their length before storing them. The helpers that cut, hold or transpose bars return text in
 * the same notation, so their results can be fed back in as bars. The echo works later, on parsed
 * cells, which are read from and written to a pattern by channel. Malformed text and wrong row
 * counts end in std::invalid_argument.
 */
#include "music/score.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace score {
namespace {

// Indexed by semitone. Each name has two characters, so a note with its octave digit has exactly
// three, which transpose() relies on when it cuts a token.
constexpr const char *kNoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};

[[noreturn]] void bad(std::string_view token, const char *why) {
  throw std::invalid_argument("score: bad token \"" + std::string(token) + "\": " + why);
}

// Lower-case digits give -1 too, so "H2a" is rejected.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Empty fields are kept and the end of the text closes the last one, so there is at least one
// field even for empty input. "C-4:" gives "C-4" and "", and parse_cell() then rejects the empty
// column.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i)
    if (i == s.size() || s[i] == sep) {
      out.push_back(s.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

// Only a "|" standing alone is dropped. Written against a note, as in "C-4|", it stays in the
// token and fails to parse.
std::vector<std::string> tokens(std::string_view text) {
  std::vector<std::string> out;
  std::istringstream in{std::string(text)};
  for (std::string t; in >> t;)
    if (t != "|") out.push_back(t);
  return out;
}

// The octave is in the high four bits and the semitone in the low four: 0x31 gives "C#3". The cut
// is a marker without these two halves, so it is handled first.
std::string note_name(uint8_t note) {
  if (note == s3m::kNoteCut) return "^^";
  return std::string(kNoteNames[note & 0x0F]) + static_cast<char>('0' + (note >> 4));
}

}  // namespace

s3m::Cell parse_cell(std::string_view token, int instrument) {
  s3m::Cell cell;
  const std::vector<std::string_view> fields = split(token, ':');
  const std::string_view n = fields[0];
  if (n == "^^") {
    cell.note = s3m::kNoteCut;
  } else if (n != ".") {
    int semitone = -1;
    for (int i = 0; i < 12; ++i)
      if (n.size() == 3 && n.substr(0, 2) == kNoteNames[i]) semitone = i;
    // A token that is not three characters long leaves semitone at -1, which ends the test before
    // n[2] is read.
    if (semitone < 0 || n[2] < '0' || n[2] > '7') bad(token, "expected a note such as C-4 or F#2, ^^ or .");
    cell.note = s3m::note(n[2] - '0', semitone);
    cell.instrument = static_cast<uint8_t>(instrument);
  }
  // Columns may come in any order and a repeated kind overwrites the earlier one. Volume and
  // effect also work without a note, as in ".:v20".
  for (size_t f = 1; f < fields.size(); ++f) {
    const std::string_view c = fields[f];
    if (c.size() != 3) bad(token, "a column is a letter and two digits");
    if (c[0] == 'v' || c[0] == 'i') {
      // The cast is needed because isdigit is undefined for negative char values.
      if (!std::isdigit(static_cast<unsigned char>(c[1])) || !std::isdigit(static_cast<unsigned char>(c[2])))
        bad(token, "volume and instrument are decimal");
      const int value = (c[1] - '0') * 10 + (c[2] - '0');
      if (c[0] == 'v') {
        if (value > 64) bad(token, "volume above 64");
        cell.volume = static_cast<uint8_t>(value);
      } else {
        if (cell.note == s3m::kNoteNone) bad(token, "an instrument needs a note");
        cell.instrument = static_cast<uint8_t>(value);
      }
    } else if (c[0] >= 'A' && c[0] <= 'Z') {
      const int hi = hex_digit(c[1]), lo = hex_digit(c[2]);
      if (hi < 0 || lo < 0) bad(token, "effect data is two hex digits");
      cell.command = s3m::command(c[0]);
      // Effect data is hexadecimal, unlike the decimal columns: "H24" stores 36, while "v24"
      // stores 24.
      cell.info = static_cast<uint8_t>(hi << 4 | lo);
    } else {
      bad(token, "unknown column");
    }
  }
  return cell;
}

std::vector<s3m::Cell> parse_rows(std::string_view text, int instrument) {
  std::vector<s3m::Cell> rows;
  for (const std::string &t : tokens(text)) rows.push_back(parse_cell(t, instrument));
  return rows;
}

// Channels without a part keep the cells of a new Pattern. One part with a break on the last row
// is enough, since the break moves the whole song on.
s3m::Pattern pattern(const std::vector<Part> &parts, int rows) {
  if (rows < 1 || rows > s3m::kRowsPerPattern)
    throw std::invalid_argument("score: a pattern has 1 to 64 rows, not " + std::to_string(rows));
  s3m::Pattern p;
  bool breaks = rows == s3m::kRowsPerPattern;
  std::vector<bool> used(s3m::kMaxChannels, false);
  for (const Part &part : parts) {
    // The range is tested before used[] is indexed.
    if (part.channel < 0 || part.channel >= s3m::kMaxChannels || used[part.channel])
      throw std::invalid_argument("score: channel " + std::to_string(part.channel) + " given twice or out of range");
    used[part.channel] = true;
    std::vector<s3m::Cell> cells;
    for (const std::string &bar : part.bars) {
      const std::vector<s3m::Cell> r = parse_rows(bar, part.instrument);
      cells.insert(cells.end(), r.begin(), r.end());
    }
    // Only the total counts, so bars may differ in length. As rows is at least 1, this check also
    // guarantees that cells.back() below exists.
    if (cells.size() != static_cast<size_t>(rows))
      throw std::invalid_argument("score: channel " + std::to_string(part.channel) + " has " +
                                  std::to_string(cells.size()) + " rows, not " + std::to_string(rows));
    breaks = breaks || cells.back().command == s3m::command('C');
    set_channel_cells(p, part.channel, cells);
  }
  // Without the break a short pattern would play on through its empty rows.
  if (!breaks)
    throw std::invalid_argument("score: a pattern of " + std::to_string(rows) + " rows needs a break on its last row");
  return p;
}

// held("A-2", 4) gives "A-2 . . .". With rows at 1 or less the token comes back alone.
std::string held(std::string_view token, int rows) {
  std::string s(token);
  for (int i = 1; i < rows; ++i) s += " .";
  return s;
}

// Rows are counted after the "|" separators are dropped, and the result has single spaces instead.
// Zero rows give an empty string.
std::string first_rows(std::string_view bar, int rows) {
  const std::vector<std::string> all = tokens(bar);
  if (rows < 0 || static_cast<size_t>(rows) > all.size())
    throw std::invalid_argument("score: the bar has " + std::to_string(all.size()) + " rows, not " +
                                std::to_string(rows));
  std::string out;
  for (int i = 0; i < rows; ++i) out += (out.empty() ? "" : " ") + all[static_cast<size_t>(i)];
  return out;
}

// Complements first_rows(): with the same number, the two together hold each row of the bar once.
// Starting at the bar's full length gives an empty string.
std::string rows_from(std::string_view bar, int from) {
  const std::vector<std::string> all = tokens(bar);
  if (from < 0 || static_cast<size_t>(from) > all.size())
    throw std::invalid_argument("score: the bar has " + std::to_string(all.size()) + " rows, not " +
                                std::to_string(from));
  std::string out;
  for (size_t i = static_cast<size_t>(from); i < all.size(); ++i) out += (out.empty() ? "" : " ") + all[i];
  return out;
}

std::string transpose(std::string_view bar, int semitones) {
  std::string out;
  for (const std::string &t : tokens(bar)) {
    // Parsed only to validate the token and get its note; the instrument 1 is a dummy that never
    // reaches the result.
    const s3m::Cell c = parse_cell(t, 1);
    std::string moved = t;
    if (c.note != s3m::kNoteNone && c.note != s3m::kNoteCut) {
      // Counts semitones from C-0 so that a shift can cross octaves: C-4 moved by -1 is 4 * 12 + 0
      // - 1 = 47, which splits into octave 3, semitone 11, B-3. The limit of 96 keeps the octave
      // within 0..7.
      const int n = (c.note >> 4) * 12 + (c.note & 0x0F) + semitones;
      if (n < 0 || n >= 96) throw std::invalid_argument("score: transposed note out of range in \"" + t + "\"");
      // Everything after the three note characters is kept, so "C-4:v40" becomes "B-3:v40".
      moved = note_name(s3m::note(n / 12, n % 12)) + t.substr(3);
    }
    out += (out.empty() ? "" : " ") + moved;
  }
  return out;
}

// Needs a delay from 0 up to the number of cells in `before`.
std::vector<s3m::Cell> echo(const std::vector<s3m::Cell> &before, const std::vector<s3m::Cell> &part, int delay,
                            int volume) {
  const int n = static_cast<int>(part.size());
  std::vector<s3m::Cell> out(part.size());
  for (int row = 0; row < n; ++row) {
    const int source = row - delay;
    // A negative source counts back from the end of `before`: with 64 cells and a delay of 3, row
    // 0 takes cell 61.
    const s3m::Cell &c = source >= 0 ? part[source] : before[before.size() + source];
    s3m::Cell e;
    e.note = c.note;
    e.instrument = c.instrument;
    // An explicit 40 at volume 32 becomes 40 * 32 / 64 = 20, rounded down when uneven. A volume
    // change without a note is scaled as well, so that fades keep their shape, and a row with
    // neither keeps no volume.
    if (c.note != s3m::kNoteNone && c.note != s3m::kNoteCut)
      e.volume = static_cast<uint8_t>(c.volume == s3m::kVolumeNone ? volume : c.volume * volume / 64);
    else if (c.volume != s3m::kVolumeNone)
      e.volume = static_cast<uint8_t>(c.volume * volume / 64);
    // Vibrato and slides follow the note; jumps, breaks and speed changes belong to the original.
    if (c.command == s3m::command('H') || c.command == s3m::command('D') || c.command == s3m::command('G')) {
      e.command = c.command;
      e.info = c.info;
    }
    out[row] = e;
  }
  return out;
}

// Takes every row of the grid, including those after an early break.
std::vector<s3m::Cell> channel_cells(const s3m::Pattern &pattern, int channel) {
  std::vector<s3m::Cell> out;
  for (const auto &row : pattern.rows) out.push_back(row[channel]);
  return out;
}

// Cells beyond the pattern's last row are ignored, and a shorter list leaves the remaining rows as
// they were.
void set_channel_cells(s3m::Pattern &pattern, int channel, const std::vector<s3m::Cell> &cells) {
  for (size_t r = 0; r < cells.size() && r < s3m::kRowsPerPattern; ++r) pattern.rows[r][channel] = cells[r];
}

}  // namespace score
