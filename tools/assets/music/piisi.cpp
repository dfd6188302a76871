// The score of "piisi": first the show's score, written to the show's clock (music/cues.h), then the
// song, which the module plays on and loops for as long as nobody stops it.
//
// The score runs at tempo 175, where a tick is one of the show's 70 frames a second. Rows are
// sixteenth notes, four to a beat; a section's speed (ticks a row) makes its cuts land on rows and
// the felt ones on the first row of a bar. Speed 8 (131 BPM) carries the music; the odd lengths the
// show's clock asks for go where nothing keeps time: a held opening, a gap before the drop, a stop
// before the theme, a breath, a broadening into the last chord.
//
//   order  section    frames      rows x speed         chords        what happens
//   0      opening    0..70       10 x 7               Am            strings and bells, no pulse
//   1      tunnel     70..154     12 x 7               F             a low boom on the cut, plucks climb
//   2      build      154..354    20 x 8, 4 x 10       F  G  E       kick, bass and a snare roll; a riser;
//                                                                    the last beat is a gap
//   3      drop       354..494    12 x 8, 4 x 11       Am            everything on the title card; a stop
//   4      theme      494..990    62 x 8               Am F  C  G    the lead; chip arpeggios for the warp
//                                                                    tunnel (row 25), the bands (row 37)
//   5      breath     990..1060   7 x 10               E             the nut: a held chord, a roll
//   6      climax     1060..1260  16 x 8, 8 x 9        F  G  E       the lead at its highest, broadening
//   7      greeting   1260..1330  10 x 7               A             the last chord, faded out by 18.8 s
//
// The song then plays at 125 BPM (speed 6), sixteenth-note rows, four bars a pattern:
//
//   order  pattern  section       chords
//   8      intro    intro         Am  F   C   G     strings and pluck, hats creep in
//   9      build    intro         Am  F   G   E     kick and bass join
//   10     theme1   main theme    Am  F   C   G     lead melody, first phrase
//   11     theme2   main theme    Am  F   G   E     its answer
//   12     bridge1  second theme  Dm  Am  F   E     chip arpeggios, the lead climbs
//   13     bridge2  second theme  Dm  G   C   E     climax and a slide up to E
//   14     break1   break         F   G   Am  Am    no drums: bells, ping-pong plucks
//   15     break2   break         F   G   E   E     the kick returns, snare roll
//   16     theme1   return        Am  F   C   G     the theme with an echo
//   17     theme2   return        Am  F   G   E
//   18     outro    outro         Am  F   C   G     the band drops out, back to the song's intro
#include "music/piisi.h"

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "music/instruments.h"
#include "music/score.h"

namespace piisi {
namespace {

using score::held;
using score::Part;
using score::transpose;
using Bars = std::vector<std::string>;

// CUE_CH plays nothing: it holds the score's speed changes and breaks, where a reader finds them.
enum Channel : int {
  KICK_CH,
  SNARE_CH,
  HAT_CH,
  BASS_CH,
  PAD1_CH,
  PAD2_CH,
  PAD3_CH,
  LEAD_CH,
  ARP_CH,
  ECHO_CH,
  CRASH_CH,
  CUE_CH,
  CHANNELS
};

// Pan positions 0 (left) .. 15 (right): drums and bass in the middle, strings spread wide,
// arpeggios on the left answering the echo on the right.
constexpr uint8_t kPan[CHANNELS] = {8, 7, 10, 7, 3, 8, 12, 8, 4, 11, 6, 8};

const std::string rest = held(".");

// ---- drums ----------------------------------------------------------------------------------
const std::string kick_four = "C-4 . . . | C-4 . . . | C-4 . . . | C-4 . . .";
const std::string kick_push = "C-4 . . . | C-4 . . . | C-4 . . . | C-4 . C-4:v36 .";
const std::string kick_half = "C-4 . . . | . . . . | C-4 . . . | . . . .";
const std::string snare_beat = ". . . . | C-4 . . . | . . . . | C-4 . . .";
const std::string snare_ghost = ". . . . | C-4 . . . | . . . C-4:v14 | C-4 . . C-4:v18";
const std::string snare_fill = ". . . . | C-4 . . . | . . C-4:v28 . | C-4:v36 C-4:v44 C-4:v52 C-4";
const std::string snare_roll =
    "C-4:v10:Q03 .:Q03 C-4:v14:Q03 .:Q03 | C-4:v18:Q03 .:Q03 C-4:v22:Q03 .:Q03 | "
    "C-4:v28:Q02 .:Q02 C-4:v34:Q02 .:Q02 | C-4:v42:Q02 .:Q02 C-4:v50:Q02 C-4:v58:Q02";
const std::string hats_off = ". . C-4 . | . . C-4 . | . . C-4 . | . . C-4 .";
const std::string hats_soft = ". . C-4:v14 . | . . C-4:v16 . | . . C-4:v18 . | . . C-4:v20 C-4:v10";
const std::string hats_run =
    "C-4:v42 C-4:v22 C-4:i04 C-4:v22 | C-4:v42 C-4:v22 C-4:i04 C-4:v22 | "
    "C-4:v42 C-4:v22 C-4:i04 C-4:v22 | C-4:v42 C-4:v22 C-4:i04 C-4:v30";
const std::string crash = held("C-4");

// ---- bass: octave eighths on the root, with a pickup into the next bar ------------------------
const std::string bass_a = "A-1 . A-2 . | A-1 . A-2 . | A-1 . A-2 . | A-1 . A-2 A-1";
const std::string bass_f = transpose(bass_a, -4);
const std::string bass_c = transpose(bass_a, +3);
const std::string bass_g = transpose(bass_a, -2);
const std::string bass_e = "E-1 . E-2 . | E-1 . E-2 . | E-1 . E-2 . | G#1 . B-1 . ";
const std::string bass_d = transpose(bass_a, +5);
// In the break the bass holds and glides from root to root.
const std::string glide_f = "F-1 . . . | . . . . | . . . . | . . F-2:v40 .";
const std::string glide_g = "G-1:G18 . . . | . . . . | . . . . | . . G-2:v40 .";
const std::string glide_a = "A-1:G18 . . . | . . . . | . . A-2:v40 . | A-1 . . .";
const std::string glide_a2 = "A-1 . . . | . . . . | G-1:G10 . . . | . . . .";
const std::string glide_e = "E-1 . . . | . . . . | . . . . | . . E-2:v40 .";
const std::string glide_e2 = "E-1 . E-2 . | E-1 . E-2 . | E-1 . E-2 . | E-1 E-2 E-1 E-2";

// ---- strings: one chord a bar, three voices; a voice that keeps its note is not struck again --
const std::map<std::string, std::vector<std::string>> voicing = {
    {"Am", {"A-3", "C-4", "E-4"}}, {"F", {"A-3", "C-4", "F-4"}}, {"C", {"G-3", "C-4", "E-4"}},
    {"G", {"G-3", "B-3", "D-4"}},  {"E", {"G#3", "B-3", "E-4"}}, {"Dm", {"A-3", "D-4", "F-4"}},
    {"A", {"A-3", "C#4", "E-4"}},
};

struct Chord {
  std::string name;
  int rows = 16;
};

// `before` is the chord the strings hold when the pattern begins: a voice that keeps its note is not struck again.
std::vector<Part> strings_for(const std::vector<Chord> &chords, int volume, const std::string &before = "") {
  std::vector<Part> parts;
  for (int voice = 0; voice < 3; ++voice) {
    Part part{PAD1_CH + voice, PAD, {}};
    std::string last = before.empty() ? "" : voicing.at(before).at(voice);
    for (const Chord &chord : chords) {
      const std::string &note = voicing.at(chord.name).at(voice);
      part.bars.push_back(held(note == last ? "." : note + ":v" + std::to_string(volume), chord.rows));
      last = note;
    }
    parts.push_back(part);
  }
  return parts;
}

// One chord a bar.
std::vector<Part> strings(const std::vector<std::string> &chords, int volume) {
  std::vector<Chord> bars;
  for (const std::string &c : chords) bars.push_back({c});
  return strings_for(bars, volume);
}

// ---- pluck: broken chords in sixteenths, accent on each beat -----------------------------------
const std::string pluck_am = "A-4:v40 C-5 E-5 A-5 | E-5:v36 C-5 A-4 C-5 | E-5:v40 A-5 C-6 A-5 | E-5:v36 C-5 E-5 C-5";
const std::string pluck_f = "F-4:v40 A-4 C-5 F-5 | C-5:v36 A-4 F-4 A-4 | C-5:v40 F-5 A-5 F-5 | C-5:v36 A-4 C-5 A-4";
const std::string pluck_c = "E-4:v40 G-4 C-5 E-5 | C-5:v36 G-4 E-4 G-4 | C-5:v40 E-5 G-5 E-5 | C-5:v36 G-4 C-5 G-4";
const std::string pluck_g = "D-4:v40 G-4 B-4 D-5 | B-4:v36 G-4 D-4 G-4 | B-4:v40 D-5 G-5 D-5 | B-4:v36 G-4 B-4 D-5";
const std::string pluck_e = "E-4:v40 G#4 B-4 E-5 | B-4:v36 G#4 E-4 G#4 | B-4:v40 E-5 G#5 E-5 | B-4:v36 G#4 B-4 D-5";
// The same figures thrown from side to side, for the break.
std::string ping_pong(const std::string &bar) {
  std::string out;
  int beat = 0;
  for (size_t at = 0, next; at < bar.size(); at = next + 1) {
    next = bar.find('|', at);
    if (next == std::string::npos) next = bar.size();
    std::string quarter = bar.substr(at, next - at);
    const size_t first = quarter.find_first_not_of(' ');
    const size_t end = quarter.find(' ', first);
    quarter.insert(end, beat % 2 ? ":S8C" : ":S83");
    out += (out.empty() ? "" : "|") + quarter;
    ++beat;
  }
  return out;
}

// ---- chip: the tracker arpeggio, a chord in one channel -----------------------------------------
std::string chip_arp(const std::string &root, const std::string &steps) {
  const std::string j = ":J" + steps;
  return root + j + " ." + j + " ." + j + " ." + j + " | ." + j + " ." + j + " " + root + ":v20" + j + " ." + j +
         " | " + root + j + " ." + j + " ." + j + " ." + j + " | ." + j + " ." + j + " " + root + ":v20" + j + " ." + j;
}

// ---- lead ---------------------------------------------------------------------------------------
const Bars theme_first = {
    "E-5 . . . | A-5:G60 . G-5 . | E-5 . . . | D-5 . C-5 .",
    "C-5 . . . | D-5 . C-5 . | A-4 . .:H35 .:H35 | .:H35 .:H35 C-5 .",
    "E-5 . . . | G-5 . E-5 . | D-5 . C-5 . | D-5 . E-5 .",
    "D-5 . . .:H35 | .:H35 .:H35 .:H35 .:H35 | B-4 . . . | G-4 . . .",
};
const Bars theme_answer = {
    "E-5 . . . | A-5:G60 . G-5 . | E-5 . . . | D-5 . E-5 .",
    "F-5 . . . | E-5 . D-5 . | C-5 . . .:H35 | A-4 . . .",
    "B-4 . . . | C-5 . D-5 . | G-5 . . .:H35 | F-5 . E-5 .",
    "E-5 . . .:H35 | .:H35 .:H35 .:H35 .:H35 | D-5 . B-4 . | G#4 . . .",
};
const Bars bridge_first = {
    "F-5 . . . | . . .:H35 .:H35 | E-5 . . . | D-5 . . .",
    "E-5 . . . | . . .:H35 .:H35 | C-5 . . . | A-4 . . .",
    "C-5 . . . | D-5 . . . | F-5 . . . | A-5 . . .",
    "G#5 . . . | .:H35 .:H35 .:H35 .:H35 | .:H35 .:H35 .:H35 .:H35 | B-5:G40 .:G00 A-5 .",
};
const Bars bridge_second = {
    "A-5 . . . | . . .:H35 .:H35 | F-5 . . . | D-5 . . .",
    "D-5 . . . | G-5 . . . | B-5 . . . | A-5 . G-5 .",
    "C-6 . . . | B-5 . A-5 . | G-5 . . . | E-5 . . .",
    "G#5 . . . | A-5 . B-5 . | E-6:G50 .:G00 .:H46 .:H46 | .:K02 .:K02 .:K03 .:K04",
};
const Bars outro_lead = {
    "E-5 . . . | A-5:G60 . G-5 . | E-5 . . . | D-5 . C-5 .",
    "A-4 . . .:H35 | .:H35 .:H35 .:H35 .:H35 | .:H35 .:H35 .:H35 .:H35 | .:K01 .:K01 .:K01 .:K01",
    ".:D02 .:D02 .:D02 .:D02 | ^^ . . . | . . . . | . . . .",
    rest,
};

// ---- bells over the break -----------------------------------------------------------------------
const Bars bells_first = {
    "C-6 . . . | . . . . | A-5 . . . | . . . .",
    "B-5 . . . | . . . . | D-6 . . . | . . . .",
    "C-6 . . . | . . . . | . . . . | B-5 . A-5 .",
    "E-5 . . . | . . . . | . . . . | . . . .",
};
const Bars bells_second = {
    "A-5 . . . | . . . . | C-6 . . . | . . . .",
    "B-5 . . . | . . . . | G-5 . . . | . . . .",
    "G#5 . . . | . . . . | B-5 . . . | . . . .",
    "E-6 . . . | . . . . | . . . . | . . . .",
};

// The bar with one more column on its first row, e.g. a panning command.
std::string on_first(const std::string &bar, const std::string &column) {
  const size_t end = bar.find(' ');
  return bar.substr(0, end) + ":" + column + bar.substr(end);
}

std::vector<Part> with(std::vector<Part> parts, const std::vector<Part> &more) {
  parts.insert(parts.end(), more.begin(), more.end());
  return parts;
}

// ==== the show's score ============================================================================

// The rows with one more column on every note, e.g. another instrument than the part's.
std::string on_notes(const std::string &bar, const std::string &column) {
  std::string out;
  std::istringstream in(bar);
  for (std::string t; in >> t;) {
    if (t != "|" && t[0] != '.' && t != "^^") t += ":" + column;
    out += (out.empty() ? "" : " ") + t;
  }
  return out;
}

// A note, then `rows - 1` rows that carry `effect` on, e.g. a volume slide that lets it ring out.
std::string carried(const std::string &note, int rows, const std::string &effect) {
  std::string out = note;
  for (int i = 1; i < rows; ++i) out += " .:" + effect;
  return out;
}

// The chip climbing through the build in minor thirds, gliding to each new note on its beat and
// louder row by row, into the drop.
std::string riser(const std::vector<std::string> &notes, int rows_each, int from_volume, int to_volume) {
  const int rows = static_cast<int>(notes.size()) * rows_each;
  std::string out;
  for (int i = 0; i < rows; ++i) {
    const int v = from_volume + (to_volume - from_volume) * i / (rows - 1);
    const std::string volume = ":v" + std::string(v < 10 ? "0" : "") + std::to_string(v);
    if (i % rows_each == 0)
      out += (i ? " " : "") + notes[static_cast<size_t>(i / rows_each)] + ":i" + std::to_string(CHIP) + volume +
             (i ? ":G02" : "");
    else
      out += " ." + volume + (i >= rows_each ? ":G02" : "");
  }
  return out;
}

// 0..70, under the first picture: the strings swell on A minor under a rising bell; no pulse yet, so
// the odd length (ten rows of 7 ticks) is not heard.
s3m::Pattern opening() {
  return score::pattern(with(
                            {
                                {CUE_CH, 0, {".:A07 . . . | . . . . | . .:C00"}},
                                {BASS_CH, BASS, {"A-1:v26 . . . | . . . . | . ."}},
                                {ECHO_CH, BELL, {"A-5:v40 . . . | C-6:v28 . . . | E-6:v24 ."}},
                                {ARP_CH, PLUCK, {". . E-4:v20 . | . . A-4:v22 . | . C-5:v24"}},
                            },
                            strings_for({{"Am", 10}}, 34)),
                        10);
}

// 70..154, the grey tunnel: a low boom and a wash on its first frame, then plucks climb through F.
s3m::Pattern tunnel() {
  return score::pattern(with(
                            {
                                {CUE_CH, 0, {". . . . | . . . . | . . . .:C00"}},
                                {KICK_CH, KICK, {"C-3:v56 . . . | . . . . | . . . ."}},
                                {CRASH_CH, CRASH, {"C-4:v18 . . . | . . . . | . . . ."}},
                                {BASS_CH, BASS, {"F-1:v40 . . . | . . . . | . . F-2:v24 ."}},
                                {ECHO_CH, BELL, {"C-6:v34 . . . | A-5:v26 . . . | F-5:v24 . G-5:v22 ."}},
                                {ARP_CH, PLUCK, {"F-4:v24 . A-4:v22 . | C-5:v26 . F-5:v24 . | A-5:v28 . C-6:v26 ."}},
                            },
                            strings_for({{"F", 12}}, 36, "Am")),
                        12);
}

// 154..354, the build under the plaid, from its first frame: the kick at speed 8, bass and plucks,
// a snare that thickens into a roll, and the chip rising throughout. Its last beat is a gap (4 rows
// of 10 ticks) that leaves the strings and the riser alone before the drop.
s3m::Pattern build_up() {
  return score::pattern(
      with(
          {
              {CUE_CH, 0, {".:A08 . . . | . . . . | . . . . | . . . . | . . . . | .:A0A . . .:C00"}},
              {KICK_CH,
               KICK,
               {"C-4:v40 . . . | C-4:v44 . . . | C-4:v48 . . . | C-4:v52 . . . | C-4:v56 . . . | . . . ."}},
              {SNARE_CH,
               SNARE,
               {". . . . | . . . . | C-4:v16 . C-4:v20 . | C-4:v24 . C-4:v28 C-4:v30 | "
                "C-4:v34:Q03 .:Q03 C-4:v44:Q02 .:Q01 | . . . ."}},
              {HAT_CH,
               HAT,
               {". . C-4:v14 . | . . C-4:v18 . | . . C-4:v22 . | . . C-4:v26 C-4:v14 | "
                "C-4:v30 C-4:v18 C-4:v34 C-4:v22 | . . . ."}},
              {BASS_CH, BASS, {"F-1 . F-2 . | F-1 . F-2 . | G-1 . G-2 . | G-1 . G-2 . | E-1 . E-2 . | ^^ . . ."}},
              {ARP_CH,
               PLUCK,
               {score::first_rows(pluck_f, 8), score::first_rows(pluck_g, 8), score::first_rows(pluck_e, 4),
                ". . . ."}},
              {LEAD_CH, LEAD, {riser({"E-4", "G-4", "A#4", "C#5", "E-5", "G-5"}, 4, 8, 40)}},
          },
          strings_for({{"F", 8}, {"G", 8}, {"E", 8}}, 30, "F")),
      24);
}

// 354..494, the title card: crash, kick, bass, chip and the strings at once. Three beats of it, then
// a stop (a beat of 11-tick rows) in which the lead picks up into the theme.
s3m::Pattern drop() {
  return score::pattern(with(
                            {
                                {CUE_CH, 0, {".:A08 . . . | . . . . | . . . . | .:A0B . . .:C00"}},
                                {CRASH_CH, CRASH, {"C-4:v64 . . . | . . . . | . . . . | . . . ."}},
                                {KICK_CH, KICK, {"C-4 . . . | C-4 . . . | C-4 . . . | . . . ."}},
                                {SNARE_CH, SNARE, {". . . . | C-4 . . . | . . C-4:v30 . | . . . ."}},
                                {HAT_CH, HAT, {score::first_rows(hats_run, 12) + " . . . ."}},
                                {BASS_CH, BASS, {"A-1 . A-2 . | A-1 . A-2 . | A-1 . A-2 . | A-1 . . ."}},
                                {ARP_CH, CHIP, {score::first_rows(chip_arp("A-4", "37"), 12) + " ^^ . . ."}},
                                {LEAD_CH, LEAD, {"^^ . . . | . . . . | . . . . | . . C-5:v40 D-5"}},
                                {ECHO_CH, BELL, {"A-5:v40 . . . | . . . . | . . . . | E-5:v30 . . ."}},
                            },
                            strings_for({{"Am", 16}}, 40, "E")),
                        16);
}

// 494..990, the theme through the flag plasma, the warp tunnel and the wave bands: 62 rows at speed 8,
// so the warp tunnel starts on row 25 and the bands on row 37, each with a leap in the lead and a
// splash; the chip arpeggio plays through the warp tunnel. The last bar is cut short by the nut.
const Bars theme_show = {
    "E-5 . . . | A-5:G60 . G-5 . | E-5 . . . | D-5 . C-5 .",
    "C-5 . . . | D-5 . C-5 . | A-4 F-5 . . | E-5 . C-5 .",
    "E-5 . . . | G-5 C-6 . . | B-5 . G-5 . | A-5 . G-5 .",
    "D-5 . . . | B-4 . D-5 . | G-5 . . .:H35 | .:H35 .:H35",
};

s3m::Pattern theme_for_show() {
  const std::string chip = "i" + std::to_string(CHIP);
  return score::pattern(
      with(
          {
              {CUE_CH,
               0,
               {".:A08 . . . | . . . . | . . . . | . . . .", rest, rest, ". . . . | . . . . | . . . . | . .:C00"}},
              {KICK_CH, KICK, {kick_four, kick_four, kick_four, score::first_rows(kick_push, 14)}},
              {SNARE_CH, SNARE, {snare_beat, snare_ghost, snare_beat, score::first_rows(snare_fill, 14)}},
              {HAT_CH, HAT, {hats_run, hats_run, hats_run, score::first_rows(hats_run, 14)}},
              {BASS_CH, BASS, {bass_a, bass_f, bass_c, score::first_rows(bass_g, 14)}},
              {LEAD_CH, LEAD, theme_show},
              {ARP_CH,
               PLUCK,
               {on_first(pluck_am, "S84"),
                score::first_rows(pluck_f, 9) + " " +
                    on_notes("F-4:J47 .:J47 .:J47 | .:J47 .:J47 F-4:v20:J47 .:J47", chip),
                on_notes("C-5:J47 .:J47 .:J47 .:J47 | .:J47", chip) + " " + score::rows_from(pluck_c, 5),
                score::first_rows(pluck_g, 14)}},
              {CRASH_CH,
               CRASH,
               {crash, ". . . . | . . . . | . C-4:v30 . . | . . . .", ". . . . | . C-4:v30 . . | . . . . | . . . .",
                score::first_rows(rest, 14)}},
          },
          strings_for({{"Am"}, {"F"}, {"C"}, {"G", 14}}, 24, "Am")),
      62);
}

// 990..1060, the nut: a breath on E. The band stops, the lead bends up to G#, the bell rings and a
// snare roll swells into the climax; rows of 10 ticks, slower than the theme, as one breathes in.
s3m::Pattern breath() {
  return score::pattern(with(
                            {
                                {CUE_CH, 0, {".:A0A . . . | . . .:C00"}},
                                {BASS_CH, BASS, {"E-1:v44 . . . | . . ."}},
                                {LEAD_CH, LEAD, {"G#5:G30 .:H35 .:H35 .:H35 | .:K02 .:K02 .:K04"}},
                                {ECHO_CH, BELL, {"B-5:v44 . . . | E-6:v26 . ."}},
                                {ARP_CH, PLUCK, {"E-5:v30 . B-4:v24 . | G#4:v22 . E-4:v20"}},
                                {SNARE_CH, SNARE, {". . . . | C-4:v18:Q02 .:v30:Q02 .:v44:Q01"}},
                            },
                            strings_for({{"E", 7}}, 30, "G")),
                        7);
}

// 1060..1260, the climax under the rotozoom: the lead at its highest over F, G and E, the chip
// arpeggios, and two beats broadening (rows of 9 ticks) onto the last chord.
s3m::Pattern climax() {
  return score::pattern(
      with(
          {
              {CUE_CH, 0, {".:A08 . . . | . . . . | . . . . | . . . . | .:A09 . . . | . . . .:C00"}},
              {CRASH_CH, CRASH, {"C-4:v56 . . . | . . . . | C-4:v32 . . . | . . . . | C-4:v36 . . . | . . . ."}},
              {KICK_CH, KICK, {kick_four + " C-4 . . . | C-4 . C-4:v40 ."}},
              {SNARE_CH, SNARE, {snare_beat + " C-4:v30 . C-4:v36 . | C-4:v42 C-4:v48 C-4:v54 C-4:v62"}},
              {HAT_CH, HAT, {hats_run + " . . C-4 . | . . C-4 ."}},
              {BASS_CH, BASS, {"F-1 . F-2 . | F-1 . F-2 . | G-1 . G-2 . | G-1 . G-2 . | E-1 . E-2 . | G#1 . B-1 ."}},
              {LEAD_CH, LEAD, {"C-6 . . . | A-5 . C-6 . | D-6 . . . | B-5 . G-5 . | B-5 . G#5 . | B-5 . D-6 ."}},
              {ARP_CH,
               CHIP,
               {score::first_rows(chip_arp("F-4", "47"), 8), score::first_rows(chip_arp("G-4", "47"), 8),
                score::first_rows(chip_arp("E-4", "47"), 8)}},
          },
          strings_for({{"F", 8}, {"G", 8}, {"E", 8}}, 30, "E")),
      24);
}

// 1260..1330, the greetings: A major struck once, the plucks strummed, and every voice that would
// ring on slid down to nothing before the show stops the music at 19.0 s.
s3m::Pattern greeting() {
  const int rows = 10;
  return score::pattern(
      {
          {CUE_CH, 0, {".:A07 . . . | . . . . | . .:C00"}},
          {KICK_CH, KICK, {"C-4:v56 . . . | . . . . | . ."}},
          {CRASH_CH, CRASH, {carried("C-4:v44", rows, "D01")}},
          {BASS_CH, BASS, {carried("A-1:v48", rows, "D01")}},
          {LEAD_CH, LEAD, {carried("C#6:v44:H35", rows, "K01")}},
          {ARP_CH, PLUCK, {"A-4:v40 C#5:v36 E-5:v36 A-5:v40 | . . . . | . ."}},
          {ECHO_CH, BELL, {carried("A-5:v44", rows, "D01")}},
          {PAD1_CH, PAD, {carried("A-3:v40", rows, "D01")}},
          {PAD2_CH, PAD, {carried("C#4:v40", rows, "D01")}},
          {PAD3_CH, PAD, {carried(".", rows, "D01")}},  // E-4 rings on from the climax
      },
      rows);
}

// ==== the song ====================================================================================

s3m::Pattern intro() {
  return score::pattern(with(
      {
          {KICK_CH, KICK, {".:A06 . . . . . . . . . . . . . . .", rest, rest, rest}},
          {SNARE_CH, SNARE, {".:T7D . . . . . . . . . . . . . . .", rest, rest, snare_fill}},
          {HAT_CH, HAT, {rest, hats_soft, hats_off, hats_run}},
          {ARP_CH, PLUCK, {on_first(pluck_am, "S84"), pluck_f, pluck_c, pluck_g}},
      },
      strings({"Am", "F", "C", "G"}, 36)));
}

s3m::Pattern build() {
  return score::pattern(with(
      {
          {KICK_CH, KICK, {kick_four, kick_four, kick_four, kick_push}},
          {SNARE_CH, SNARE, {rest, rest, rest, snare_fill}},
          {HAT_CH, HAT, {hats_off, hats_off, hats_off, hats_run}},
          {BASS_CH, BASS, {bass_a, bass_f, bass_g, bass_e}},
          {ARP_CH, PLUCK, {pluck_am, pluck_f, pluck_g, pluck_e}},
      },
      strings({"Am", "F", "G", "E"}, 28)));
}

s3m::Pattern theme(const Bars &lead, const std::vector<std::string> &chords, bool first, bool with_crash) {
  std::map<std::string, std::string> bass = {
      {"Am", bass_a}, {"F", bass_f}, {"C", bass_c}, {"G", bass_g}, {"E", bass_e}};
  std::map<std::string, std::string> pluck = {
      {"Am", pluck_am}, {"F", pluck_f}, {"C", pluck_c}, {"G", pluck_g}, {"E", pluck_e}};
  Bars bass_bars, pluck_bars;
  for (const std::string &c : chords) {
    bass_bars.push_back(bass.at(c));
    pluck_bars.push_back(pluck.at(c));
  }
  pluck_bars[0] = on_first(pluck_bars[0], "S84");  // back to the left after the break's ping-pong
  return score::pattern(with(
      {
          {KICK_CH, KICK, {kick_four, kick_four, kick_four, kick_push}},
          {SNARE_CH, SNARE, {snare_beat, snare_ghost, snare_beat, first ? snare_ghost : snare_fill}},
          {HAT_CH, HAT, {hats_run, hats_run, hats_run, hats_run}},
          {BASS_CH, BASS, bass_bars},
          {LEAD_CH, LEAD, lead},
          {ARP_CH, PLUCK, pluck_bars},
          {CRASH_CH, CRASH, {with_crash ? crash : rest, rest, rest, rest}},
      },
      strings(chords, 24)));
}

s3m::Pattern bridge(const Bars &lead, const std::vector<std::string> &chords, const Bars &arps, bool last) {
  std::map<std::string, std::string> bass = {{"Dm", bass_d}, {"Am", bass_a}, {"F", bass_f},
                                             {"C", bass_c},  {"G", bass_g},  {"E", bass_e}};
  Bars bass_bars;
  for (const std::string &c : chords) bass_bars.push_back(bass.at(c));
  return score::pattern(with(
      {
          {KICK_CH, KICK, {kick_four, kick_four, kick_four, last ? kick_half : kick_push}},
          {SNARE_CH, SNARE, {snare_beat, snare_ghost, snare_beat, last ? snare_roll : snare_fill}},
          {HAT_CH, HAT, {hats_run, hats_run, hats_run, last ? hats_off : hats_run}},
          {BASS_CH, BASS, bass_bars},
          {LEAD_CH, LEAD, lead},
          {ARP_CH, CHIP, arps},
          {CRASH_CH, CRASH, {last ? rest : crash, rest, rest, rest}},
      },
      strings(chords, 24)));
}

s3m::Pattern break_first() {
  return score::pattern(with(
      {
          {BASS_CH, BASS, {glide_f, glide_g, glide_a, glide_a2}},
          {ARP_CH, PLUCK, {ping_pong(pluck_f), ping_pong(pluck_g), ping_pong(pluck_am), ping_pong(pluck_am)}},
          {ECHO_CH, BELL, bells_first},
          {CRASH_CH, CRASH, {"C-4:v24 . . . . . . . . . . . . . . .", rest, rest, rest}},
      },
      strings({"F", "G", "Am", "Am"}, 30)));
}

s3m::Pattern break_second() {
  return score::pattern(with(
      {
          {KICK_CH, KICK, {rest, kick_half, kick_four, kick_four}},
          {SNARE_CH, SNARE, {rest, rest, rest, snare_roll}},
          {HAT_CH, HAT, {rest, rest, hats_soft, hats_off}},
          {BASS_CH, BASS, {glide_f, glide_g, glide_e, glide_e2}},
          {ARP_CH, PLUCK, {ping_pong(pluck_f), ping_pong(pluck_g), ping_pong(pluck_e), ping_pong(pluck_e)}},
          {ECHO_CH, BELL, bells_second},
      },
      strings({"F", "G", "E", "E"}, 30)));
}

// Its last row jumps back to the song's intro, whose first row sets the song's tempo and speed again.
s3m::Pattern outro(int loop_order) {
  static const char hex[] = "0123456789ABCDEF";
  const std::string jump = std::string(".:B") + hex[loop_order >> 4 & 0xF] + hex[loop_order & 0xF];
  return score::pattern(with(
      {
          {KICK_CH, KICK, {kick_four, kick_four, kick_half, ". . . . . . . . . . . . . . . " + jump}},
          {SNARE_CH, SNARE, {snare_beat, rest, rest, rest}},
          {HAT_CH, HAT, {hats_run, hats_off, hats_soft, rest}},
          {BASS_CH, BASS, {bass_a, bass_f, "C-2 . . . | . . . . | . . . . | . . . .", rest}},
          {LEAD_CH, LEAD, outro_lead},
          {ARP_CH, PLUCK, {pluck_am, pluck_f, pluck_c, pluck_g}},
          {CRASH_CH, CRASH, {crash, rest, rest, rest}},
      },
      strings({"Am", "F", "C", "G"}, 26)));
}

// The echo channel repeats the lead a dotted eighth later, softer and on the other side.
void add_echo(s3m::Pattern &p, const s3m::Pattern &before) {
  score::set_channel_cells(p, ECHO_CH,
                           score::echo(score::channel_cells(before, LEAD_CH), score::channel_cells(p, LEAD_CH), 3, 18));
}

}  // namespace

s3m::Module module() {
  s3m::Module m;
  m.title = "piisi";
  m.initial_speed = 7;
  m.initial_tempo = 175;  // a tick is a frame of the show
  m.global_volume = 64;
  m.master_volume = 48;
  for (int ch = 0; ch < CHANNELS; ++ch)
    m.channels.push_back({static_cast<uint8_t>(ch % 2 ? 8 + ch / 2 : ch / 2), kPan[ch]});
  m.samples = instruments();

  enum {
    OPENING,
    TUNNEL,
    BUILD_UP,
    DROP,
    SHOW_THEME,
    BREATH,
    CLIMAX,
    GREETING,
    INTRO,
    BUILD,
    THEME1,
    THEME2,
    BRIDGE1,
    BRIDGE2,
    BREAK1,
    BREAK2,
    RETURN1,
    RETURN2,
    OUTRO
  };
  m.patterns.resize(OUTRO + 1);
  m.patterns[OPENING] = opening();
  m.patterns[TUNNEL] = tunnel();
  m.patterns[BUILD_UP] = build_up();
  m.patterns[DROP] = drop();
  m.patterns[SHOW_THEME] = theme_for_show();
  m.patterns[BREATH] = breath();
  m.patterns[CLIMAX] = climax();
  m.patterns[GREETING] = greeting();
  add_echo(m.patterns[SHOW_THEME], m.patterns[DROP]);
  add_echo(m.patterns[CLIMAX], m.patterns[BREATH]);

  m.patterns[INTRO] = intro();
  m.patterns[BUILD] = build();
  m.patterns[THEME1] = theme(theme_first, {"Am", "F", "C", "G"}, true, true);
  m.patterns[THEME2] = theme(theme_answer, {"Am", "F", "G", "E"}, false, false);
  m.patterns[BRIDGE1] =
      bridge(bridge_first, {"Dm", "Am", "F", "E"},
             {chip_arp("D-5", "37"), chip_arp("A-4", "37"), chip_arp("F-4", "47"), chip_arp("E-4", "47")}, false);
  m.patterns[BRIDGE2] =
      bridge(bridge_second, {"Dm", "G", "C", "E"},
             {chip_arp("D-5", "37"), chip_arp("G-4", "47"), chip_arp("C-5", "47"), chip_arp("E-4", "47")}, true);
  m.patterns[BREAK1] = break_first();
  m.patterns[BREAK2] = break_second();
  m.patterns[RETURN1] = theme(theme_first, {"Am", "F", "C", "G"}, true, true);
  m.patterns[RETURN2] = theme(theme_answer, {"Am", "F", "G", "E"}, false, false);
  m.patterns[OUTRO] = outro(INTRO);
  add_echo(m.patterns[RETURN1], m.patterns[BREAK2]);
  add_echo(m.patterns[RETURN2], m.patterns[RETURN1]);
  add_echo(m.patterns[OUTRO], m.patterns[RETURN2]);

  // The show's score once, then the song over and over: the loop comes round to the song's intro.
  m.orders = {OPENING, TUNNEL, BUILD_UP, DROP,    SHOW_THEME, BREATH, CLIMAX,  GREETING, INTRO, BUILD,
              THEME1,  THEME2, BRIDGE1,  BRIDGE2, BREAK1,     BREAK2, RETURN1, RETURN2,  OUTRO};
  return m;
}

}  // namespace piisi
