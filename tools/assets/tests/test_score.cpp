// The score notation: tokens to cells, bars to patterns, and the helpers the song is written with.
#include <gtest/gtest.h>

#include "music/score.h"

namespace {

// The second argument is the instrument a note takes when its token has no :i field, so C-4 gets 3
// while B-7:i11 keeps 11. Cuts and empty cells hold instrument 0 even though 3 is passed.
TEST(Score, TokensBecomeCells) {
  struct Case {
    const char *token;
    s3m::Cell cell;
  };
  const Case cases[] = {
      {"C-4", {s3m::note(4, 0), 3, s3m::kVolumeNone, 0, 0}},
      {"F#2:v40:H24", {s3m::note(2, 6), 3, 40, s3m::command('H'), 0x24}},
      {"B-7:i11", {s3m::note(7, 11), 11, s3m::kVolumeNone, 0, 0}},
      {"^^", {s3m::kNoteCut, 0, s3m::kVolumeNone, 0, 0}},
      {".", {}},
      {".:B00", {s3m::kNoteNone, 0, s3m::kVolumeNone, s3m::command('B'), 0}},
      {".:v12:DF1", {s3m::kNoteNone, 0, 12, s3m::command('D'), 0xF1}},
  };
  for (const Case &c : cases) EXPECT_EQ(score::parse_cell(c.token, 3), c.cell) << c.token;
}

TEST(Score, MalformedTokensAreRefused) {
  // Each token breaks one rule next to a form that is accepted: B-7 parses but C-8 does not,
  // volume stops at 64 and needs two digits, a command needs two hex digits, and an instrument
  // needs a note.
  for (const char *bad : {"H-4", "C-8", "C4", "C-4:v65", "C-4:v4", "C-4:x12", "C-4:D0G", ".:i03", "C-4:Q1"})
    EXPECT_THROW(score::parse_cell(bad, 1), std::invalid_argument) << bad;
}

TEST(Score, PartsFillTheirChannels) {
  // Channel 2, instrument 5, then four bars of 16 rows each. The bar lines take up no row, so the
  // second bar starts at row 16 and the final B00 lands on row 63.
  const s3m::Pattern p = score::pattern({
      {2,
       5,
       {"C-4 . . . | . . . . | . . . . | . . . .", score::held("D-4:v20"), score::held("."),
        ". . . . . . . . . . . . . . . .:B00"}},
  });
  EXPECT_EQ(p.rows[0][2], (s3m::Cell{s3m::note(4, 0), 5, s3m::kVolumeNone, 0, 0}));
  EXPECT_EQ(p.rows[16][2], (s3m::Cell{s3m::note(4, 2), 5, 20, 0, 0}));
  EXPECT_EQ(p.rows[63][2].command, s3m::command('B'));
  for (int row = 1; row < 16; ++row) EXPECT_TRUE(p.rows[row][2].empty());
  EXPECT_TRUE(p.rows[0][1].empty());
}

TEST(Score, PatternsMustBe64RowsWithEachChannelOnce) {
  // One held bar gives only 16 of the 64 rows.
  EXPECT_THROW(score::pattern({{0, 1, {score::held("C-4")}}}), std::invalid_argument);
  const std::vector<std::string> bars(4, score::held("."));
  EXPECT_THROW(score::pattern({{0, 1, bars}, {0, 2, bars}}), std::invalid_argument);
  EXPECT_NO_THROW(score::pattern({{0, 1, bars}, {1, 2, bars}}));
}

TEST(Score, ShortPatternsBreakOnTheirLastRow) {
  // With a length of 4, a break in one part is enough: channel 0 carries C00 on row 3 and channel
  // 3 has none.
  const s3m::Pattern p = score::pattern({{0, 1, {"C-4 . . | .:C00"}}, {3, 2, {"D-4 . . ."}}}, 4);
  EXPECT_EQ(p.rows[3][0].command, s3m::command('C'));
  EXPECT_EQ(p.rows[0][3].note, s3m::note(4, 2));
  for (int row = 4; row < 64; ++row) EXPECT_TRUE(p.rows[row][0].empty() && p.rows[row][3].empty()) << row;
  EXPECT_THROW(score::pattern({{0, 1, {"C-4 . . ."}}}, 4), std::invalid_argument) << "no break";
  EXPECT_THROW(score::pattern({{0, 1, {"C-4 . .:C00"}}}, 4), std::invalid_argument) << "a part too short";
  EXPECT_THROW(score::pattern({{0, 1, {"C-4 .:C00 ."}}}, 3), std::invalid_argument) << "the break not on the last row";
  EXPECT_THROW(score::pattern({}, 0), std::invalid_argument);
}

TEST(Score, BarsAreCutAndTakenOver) {
  // Eight rows, numbered from 0 without the bar line, so row 6 is E-2:v30. A cut at 8 is still
  // valid and leaves nothing to take over; 9 is out of range.
  const std::string bar = "A-1 . A-2 . | E-1 . E-2:v30 .";
  EXPECT_EQ(score::first_rows(bar, 3), "A-1 . A-2");
  EXPECT_EQ(score::rows_from(bar, 6), "E-2:v30 .");
  EXPECT_EQ(score::first_rows(bar, 0), "");
  EXPECT_EQ(score::rows_from(bar, 8), "");
  EXPECT_THROW(score::first_rows(bar, 9), std::invalid_argument);
  EXPECT_THROW(score::rows_from(bar, 9), std::invalid_argument);
}

TEST(Score, TransposeMovesNotesAndKeepsColumns) {
  // Four semitones down turns A into F and G# into E. The cut passes through unchanged, and the
  // bar line is dropped from the result.
  EXPECT_EQ(score::transpose("A-1 . A-2:v40 ^^ | G#1", -4), "F-1 . F-2:v40 ^^ E-1");
  EXPECT_EQ(score::transpose("B-3:H24", 1), "C-4:H24");
  EXPECT_THROW(score::transpose("C-0", -1), std::invalid_argument);
}

TEST(Score, EchoRepeatsLaterAndSofter) {
  // The C-5 sits on row 13 of 16, so a delay of 3 rows brings it to row 0 of the echo. Its volume
  // scales by 16/64, from 32 to 8; a note without a volume counts as full and comes out at 16.
  const std::vector<s3m::Cell> before = score::parse_rows(". . . . . . . . . . . . . C-5:v32 . .", 8);
  std::vector<s3m::Cell> part = score::parse_rows(score::held("E-5"), 8);
  part[4] = score::parse_cell(".:H24", 8);
  const std::vector<s3m::Cell> e = score::echo(before, part, 3, 16);
  EXPECT_EQ(e[0], (s3m::Cell{s3m::note(5, 0), 8, 8, 0, 0})) << "the previous part's last notes sound first";
  EXPECT_EQ(e[3], (s3m::Cell{s3m::note(5, 4), 8, 16, 0, 0}));
  // Commands are delayed along with the notes: row 4 plus 3 is row 7.
  EXPECT_EQ(e[7].command, s3m::command('H'));
  EXPECT_TRUE(e[1].empty());
}

}  // namespace
