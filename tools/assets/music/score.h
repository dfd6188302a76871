// A tracker score written as text: one token per row, as a tracker shows a channel.
//
//   "C-4"  a note (C C# D D# E F F# G G# A A# B, octave 0..7) with the part's instrument
//   "^^"   note cut          "."  nothing new on this row
//   after the note, ':'-separated columns: "v40" volume (decimal 0..64), "i05" instrument,
//   and an effect as its letter and two hex digits, e.g. "H24" vibrato, "D04" volume slide.
//   "|" may separate beats for the reader; it is not a row.
//
// A part is one channel's rows of a pattern, usually four 16-row bars. A pattern cut short (a
// section that must end on a given tick) has fewer rows, the same in every part, and its last row
// breaks to the next order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "s3m/s3m_writer.h"

namespace score {

// Parses one token; throws std::invalid_argument naming the token when it is malformed.
s3m::Cell parse_cell(std::string_view token, int instrument);

// Parses whitespace-separated tokens into one cell per row.
std::vector<s3m::Cell> parse_rows(std::string_view text, int instrument);

struct Part {
  int channel;
  int instrument;
  std::vector<std::string> bars;  // together exactly the pattern's rows
};

// Builds a pattern of `rows` rows from its parts; throws when a part has another number of rows, two
// parts share a channel, or a pattern shorter than 64 rows has no break (C) on its last row.
s3m::Pattern pattern(const std::vector<Part> &parts, int rows = s3m::kRowsPerPattern);

// A bar of `rows` rows holding `token` on its first row and nothing else.
std::string held(std::string_view token, int rows = 16);

// The first `rows` rows of a bar, for a bar that a section cuts short.
std::string first_rows(std::string_view bar, int rows);
// The rows of a bar from row `from` on, for a bar that takes over part-way through.
std::string rows_from(std::string_view bar, int from);

// The same rows with every note moved by `semitones`.
std::string transpose(std::string_view bar, int semitones);

// The channel's rows repeated `delay` rows later at `volume` (a tracker echo): notes without an
// explicit volume get it, explicit volumes are scaled by volume/64. `before` is the part that
// precedes it in the song, whose last rows sound at the start.
std::vector<s3m::Cell> echo(const std::vector<s3m::Cell> &before, const std::vector<s3m::Cell> &part, int delay,
                            int volume);

// The 64 cells of one channel of a pattern.
std::vector<s3m::Cell> channel_cells(const s3m::Pattern &pattern, int channel);
void set_channel_cells(s3m::Pattern &pattern, int channel, const std::vector<s3m::Cell> &cells);

}  // namespace score
