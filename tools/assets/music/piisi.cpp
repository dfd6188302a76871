// The score of "piisi". Rows are sixteenth notes (speed 6 at 125 BPM), a pattern is four bars.
//
//   order  pattern  section       chords
//   0      intro    intro         Am  F   C   G     strings and pluck, hats creep in
//   1      build    intro         Am  F   G   E     kick and bass join
//   2      theme1   main theme    Am  F   C   G     lead melody, first phrase
//   3      theme2   main theme    Am  F   G   E     its answer
//   4      bridge1  second theme  Dm  Am  F   E     chip arpeggios, the lead climbs
//   5      bridge2  second theme  Dm  G   C   E     climax and a slide up to E
//   6      break1   break         F   G   Am  Am    no drums: bells, ping-pong plucks
//   7      break2   break         F   G   E   E     the kick returns, snare roll
//   8      theme1   return        Am  F   C   G     the theme with an echo
//   9      theme2   return        Am  F   G   E
//   10     outro    outro         Am  F   C   G     the band drops out, back to the top
#include "music/piisi.h"

#include <map>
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

enum Channel : int { KICK_CH, SNARE_CH, HAT_CH, BASS_CH, PAD1_CH, PAD2_CH, PAD3_CH, LEAD_CH, ARP_CH, ECHO_CH, CRASH_CH,
                     CHANNELS };

// Pan positions 0 (left) .. 15 (right): drums and bass in the middle, strings spread wide,
// arpeggios on the left answering the echo on the right.
constexpr uint8_t kPan[CHANNELS] = {8, 7, 10, 7, 3, 8, 12, 8, 4, 11, 6};

const std::string rest = held(".");

// ---- drums ----------------------------------------------------------------------------------
const std::string kick_four   = "C-4 . . . | C-4 . . . | C-4 . . . | C-4 . . .";
const std::string kick_push   = "C-4 . . . | C-4 . . . | C-4 . . . | C-4 . C-4:v36 .";
const std::string kick_half   = "C-4 . . . | . . . . | C-4 . . . | . . . .";
const std::string snare_beat  = ". . . . | C-4 . . . | . . . . | C-4 . . .";
const std::string snare_ghost = ". . . . | C-4 . . . | . . . C-4:v14 | C-4 . . C-4:v18";
const std::string snare_fill  = ". . . . | C-4 . . . | . . C-4:v28 . | C-4:v36 C-4:v44 C-4:v52 C-4";
const std::string snare_roll  = "C-4:v10:Q03 .:Q03 C-4:v14:Q03 .:Q03 | C-4:v18:Q03 .:Q03 C-4:v22:Q03 .:Q03 | "
                                "C-4:v28:Q02 .:Q02 C-4:v34:Q02 .:Q02 | C-4:v42:Q02 .:Q02 C-4:v50:Q02 C-4:v58:Q02";
const std::string hats_off    = ". . C-4 . | . . C-4 . | . . C-4 . | . . C-4 .";
const std::string hats_soft   = ". . C-4:v14 . | . . C-4:v16 . | . . C-4:v18 . | . . C-4:v20 C-4:v10";
const std::string hats_run    = "C-4:v42 C-4:v22 C-4:i04 C-4:v22 | C-4:v42 C-4:v22 C-4:i04 C-4:v22 | "
                                "C-4:v42 C-4:v22 C-4:i04 C-4:v22 | C-4:v42 C-4:v22 C-4:i04 C-4:v30";
const std::string crash       = held("C-4");

// ---- bass: octave eighths on the root, with a pickup into the next bar ------------------------
const std::string bass_a      = "A-1 . A-2 . | A-1 . A-2 . | A-1 . A-2 . | A-1 . A-2 A-1";
const std::string bass_f      = transpose(bass_a, -4);
const std::string bass_c      = transpose(bass_a, +3);
const std::string bass_g      = transpose(bass_a, -2);
const std::string bass_e      = "E-1 . E-2 . | E-1 . E-2 . | E-1 . E-2 . | G#1 . B-1 . ";
const std::string bass_d      = transpose(bass_a, +5);
// In the break the bass holds and glides from root to root.
const std::string glide_f     = "F-1 . . . | . . . . | . . . . | . . F-2:v40 .";
const std::string glide_g     = "G-1:G18 . . . | . . . . | . . . . | . . G-2:v40 .";
const std::string glide_a     = "A-1:G18 . . . | . . . . | . . A-2:v40 . | A-1 . . .";
const std::string glide_a2    = "A-1 . . . | . . . . | G-1:G10 . . . | . . . .";
const std::string glide_e     = "E-1 . . . | . . . . | . . . . | . . E-2:v40 .";
const std::string glide_e2    = "E-1 . E-2 . | E-1 . E-2 . | E-1 . E-2 . | E-1 E-2 E-1 E-2";

// ---- strings: one chord a bar, three voices; a voice that keeps its note is not struck again --
const std::map<std::string, std::vector<std::string>> voicing = {
    {"Am", {"A-3", "C-4", "E-4"}}, {"F", {"A-3", "C-4", "F-4"}}, {"C", {"G-3", "C-4", "E-4"}},
    {"G", {"G-3", "B-3", "D-4"}},  {"E", {"G#3", "B-3", "E-4"}}, {"Dm", {"A-3", "D-4", "F-4"}},
};

std::vector<Part> strings(const std::vector<std::string>& chords, int volume) {
  std::vector<Part> parts;
  for (int voice = 0; voice < 3; ++voice) {
    Part part{PAD1_CH + voice, PAD, {}};
    std::string last;
    for (const std::string& chord : chords) {
      const std::string& note = voicing.at(chord).at(voice);
      part.bars.push_back(note == last ? rest : held(note + ":v" + std::to_string(volume)));
      last = note;
    }
    parts.push_back(part);
  }
  return parts;
}

// ---- pluck: broken chords in sixteenths, accent on each beat -----------------------------------
const std::string pluck_am = "A-4:v40 C-5 E-5 A-5 | E-5:v36 C-5 A-4 C-5 | E-5:v40 A-5 C-6 A-5 | E-5:v36 C-5 E-5 C-5";
const std::string pluck_f  = "F-4:v40 A-4 C-5 F-5 | C-5:v36 A-4 F-4 A-4 | C-5:v40 F-5 A-5 F-5 | C-5:v36 A-4 C-5 A-4";
const std::string pluck_c  = "E-4:v40 G-4 C-5 E-5 | C-5:v36 G-4 E-4 G-4 | C-5:v40 E-5 G-5 E-5 | C-5:v36 G-4 C-5 G-4";
const std::string pluck_g  = "D-4:v40 G-4 B-4 D-5 | B-4:v36 G-4 D-4 G-4 | B-4:v40 D-5 G-5 D-5 | B-4:v36 G-4 B-4 D-5";
const std::string pluck_e  = "E-4:v40 G#4 B-4 E-5 | B-4:v36 G#4 E-4 G#4 | B-4:v40 E-5 G#5 E-5 | B-4:v36 G#4 B-4 D-5";
// The same figures thrown from side to side, for the break.
std::string ping_pong(const std::string& bar) {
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
std::string chip_arp(const std::string& root, const std::string& steps) {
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
std::string on_first(const std::string& bar, const std::string& column) {
  const size_t end = bar.find(' ');
  return bar.substr(0, end) + ":" + column + bar.substr(end);
}

std::vector<Part> with(std::vector<Part> parts, const std::vector<Part>& more) {
  parts.insert(parts.end(), more.begin(), more.end());
  return parts;
}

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

s3m::Pattern theme(const Bars& lead, const std::vector<std::string>& chords, bool first, bool with_crash) {
  std::map<std::string, std::string> bass = {{"Am", bass_a}, {"F", bass_f}, {"C", bass_c}, {"G", bass_g}, {"E", bass_e}};
  std::map<std::string, std::string> pluck = {{"Am", pluck_am}, {"F", pluck_f}, {"C", pluck_c}, {"G", pluck_g},
                                              {"E", pluck_e}};
  Bars bass_bars, pluck_bars;
  for (const std::string& c : chords) {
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

s3m::Pattern bridge(const Bars& lead, const std::vector<std::string>& chords, const Bars& arps, bool last) {
  std::map<std::string, std::string> bass = {{"Dm", bass_d}, {"Am", bass_a}, {"F", bass_f}, {"C", bass_c},
                                             {"G", bass_g}, {"E", bass_e}};
  Bars bass_bars;
  for (const std::string& c : chords) bass_bars.push_back(bass.at(c));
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

s3m::Pattern outro() {
  return score::pattern(with(
      {
          {KICK_CH, KICK, {kick_four, kick_four, kick_half, ". . . . . . . . . . . . . . . .:B00"}},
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
void add_echo(s3m::Pattern& p, const s3m::Pattern& before) {
  score::set_channel_cells(p, ECHO_CH, score::echo(score::channel_cells(before, LEAD_CH),
                                                   score::channel_cells(p, LEAD_CH), 3, 18));
}

}  // namespace

s3m::Module module() {
  s3m::Module m;
  m.title = "piisi";
  m.initial_speed = 6;
  m.initial_tempo = 125;
  m.global_volume = 64;
  m.master_volume = 48;
  for (int ch = 0; ch < CHANNELS; ++ch)
    m.channels.push_back({static_cast<uint8_t>(ch % 2 ? 8 + ch / 2 : ch / 2), kPan[ch]});
  m.samples = instruments();

  enum { INTRO, BUILD, THEME1, THEME2, BRIDGE1, BRIDGE2, BREAK1, BREAK2, RETURN1, RETURN2, OUTRO };
  m.patterns.resize(OUTRO + 1);
  m.patterns[INTRO] = intro();
  m.patterns[BUILD] = build();
  m.patterns[THEME1] = theme(theme_first, {"Am", "F", "C", "G"}, true, true);
  m.patterns[THEME2] = theme(theme_answer, {"Am", "F", "G", "E"}, false, false);
  m.patterns[BRIDGE1] = bridge(bridge_first, {"Dm", "Am", "F", "E"},
                               {chip_arp("D-5", "37"), chip_arp("A-4", "37"), chip_arp("F-4", "47"),
                                chip_arp("E-4", "47")}, false);
  m.patterns[BRIDGE2] = bridge(bridge_second, {"Dm", "G", "C", "E"},
                               {chip_arp("D-5", "37"), chip_arp("G-4", "47"), chip_arp("C-5", "47"),
                                chip_arp("E-4", "47")}, true);
  m.patterns[BREAK1] = break_first();
  m.patterns[BREAK2] = break_second();
  m.patterns[RETURN1] = theme(theme_first, {"Am", "F", "C", "G"}, true, true);
  m.patterns[RETURN2] = theme(theme_answer, {"Am", "F", "G", "E"}, false, false);
  m.patterns[OUTRO] = outro();
  add_echo(m.patterns[RETURN1], m.patterns[BREAK2]);
  add_echo(m.patterns[RETURN2], m.patterns[RETURN1]);
  add_echo(m.patterns[OUTRO], m.patterns[RETURN2]);

  m.orders = {INTRO, BUILD, THEME1, THEME2, BRIDGE1, BRIDGE2, BREAK1, BREAK2, RETURN1, RETURN2, OUTRO};
  return m;
}

}  // namespace piisi
