// The soundtrack as a listener gets it from libopenmpt at 44100 Hz: scored to the show's clock,
// long enough, loud enough, never clipping, never falling silent, looping seamlessly, and in tune.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "music/cues.h"
#include "music/instruments.h"
#include "music/piisi.h"
#include "pitch.h"
#include "preview/song_render.h"
#include "run_program.h"

namespace {

using piisi::cue_seconds;
using testing_support::pitch;

struct RowStart {
  double seconds;
  int order, row, tempo;
};

// The module's own timing as a listener hears it: libopenmpt plays it one sample at a time, and
// each change of order or row is noted at the sample where it happened.
std::vector<RowStart> row_starts(const std::vector<uint8_t> &file, double until_s) {
  constexpr int kRate = 44100;
  openmpt::module mod(file);
  std::vector<RowStart> rows;
  float sample;
  for (long frame = 0; frame < static_cast<long>(until_s * kRate); ++frame) {
    if (mod.read(kRate, 1, &sample) == 0) break;
    const int order = mod.get_current_order(), row = mod.get_current_row();
    if (rows.empty() || rows.back().order != order || rows.back().row != row)
      rows.push_back({static_cast<double>(frame) / kRate, order, row, mod.get_current_tempo()});
  }
  return rows;
}

// What the Piisi checks listen to: the module's bytes, its render, and its rows over the show's 19 s and a
// little more. Making them takes a second and a half.
struct Heard {
  std::vector<uint8_t> file;
  preview::Render song;
  std::vector<RowStart> rows;
};

Heard listen(void) {
  Heard h;
  h.file = s3m::write(piisi::module());
  h.song = preview::render_song(h.file);
  h.rows = row_starts(h.file, cue_seconds(piisi::kShowEndFrame) + 0.5);
  return h;
}

template <typename T>
void write_items(const std::string &path, const std::vector<T> &items) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char *>(items.data()), static_cast<std::streamsize>(items.size() * sizeof(T)));
}

template <typename T>
std::vector<T> read_items(const std::string &path) {
  const std::vector<uint8_t> bytes = testing_support::read_file(path);
  std::vector<T> items(bytes.size() / sizeof(T));
  std::memcpy(items.data(), bytes.data(), items.size() * sizeof(T));
  return items;
}

// Under CTest each check is a process of its own: what they listen to is made once, by this set-up test of
// the fixture, into the folder MODE13_PIISI names, and each check reads it there, byte for byte.
TEST(PiisiFixture, ListensOnce) {
  const char *dir = std::getenv("MODE13_PIISI");
  if (!dir) GTEST_SKIP() << "CTest runs this as the Piisi fixture's set-up";
  std::filesystem::create_directories(dir);
  const Heard h = listen();
  write_items(std::string(dir) + "/piisi.s3m", h.file);
  write_items(std::string(dir) + "/song.f32", h.song.stereo);
  write_items(std::string(dir) + "/rows", h.rows);
}

class Piisi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Heard h;
    if (const char *dir = std::getenv("MODE13_PIISI")) {
      h.file = read_items<uint8_t>(std::string(dir) + "/piisi.s3m");
      h.song.stereo = read_items<float>(std::string(dir) + "/song.f32");
      h.rows = read_items<RowStart>(std::string(dir) + "/rows");
    } else {
      h = listen();
    }
    file_ = new std::vector<uint8_t>(std::move(h.file));
    song_ = new preview::Render(std::move(h.song));
    rows_ = new std::vector<RowStart>(std::move(h.rows));
  }
  void SetUp() override {
    ASSERT_FALSE(file_->empty());
    ASSERT_FALSE(song_->stereo.empty());
    ASSERT_FALSE(rows_->empty());
  }
  static void TearDownTestSuite() {
    delete rows_;
    delete song_;
    delete file_;
  }
  static const RowStart &row_nearest(double seconds) {
    return *std::min_element(rows_->begin(), rows_->end(), [&](const RowStart &a, const RowStart &b) {
      return std::abs(a.seconds - seconds) < std::abs(b.seconds - seconds);
    });
  }
  static std::vector<uint8_t> *file_;
  static preview::Render *song_;
  static std::vector<RowStart> *rows_;  // the show's 19 s and a little more
};
std::vector<uint8_t> *Piisi::file_ = nullptr;
preview::Render *Piisi::song_ = nullptr;
std::vector<RowStart> *Piisi::rows_ = nullptr;

TEST_F(Piisi, EveryCutStartsARowAndTheFeltOnesABeat) {
  for (const piisi::Cue &cue : piisi::kCues) {
    const double at = cue_seconds(cue.frame);
    const RowStart &row = row_nearest(at);
    const double half_tick = 2.5 / row.tempo / 2;
    EXPECT_LE(std::abs(row.seconds - at), half_tick)
        << cue.what << " at frame " << cue.frame << ": the nearest row starts at " << row.seconds << " s";
    // The score's beats are four sixteenth-note rows, and every pattern begins on one.
    if (cue.felt) {
      EXPECT_EQ(row.row % 4, 0) << cue.what << " falls on row " << row.row << " of order " << row.order;
    }
  }
}

TEST_F(Piisi, TheDropIsHeardAndTheLastChordHasRungOutWhenTheShowEnds) {
  const double song_rms = preview::measure(*song_).rms_db;
  const double end = cue_seconds(piisi::kShowEndFrame);
  const double tail = preview::measure(*song_, end - 0.1, end).rms_db;
  EXPECT_LE(tail, song_rms - 20) << "the music is still sounding when the show stops it";
  const double title = cue_seconds(354);
  const double before = preview::measure(*song_, title - 0.5, title).rms_db;
  const double after = preview::measure(*song_, title, title + 0.5).rms_db;
  EXPECT_GE(after, before + 3) << "no drop with the title card";
  RecordProperty("tail_db", std::to_string(tail));
  RecordProperty("drop_db", std::to_string(after - before));
}

TEST_F(Piisi, MeetsItsNumbers) {
  openmpt::module mod(*file_);
  EXPECT_EQ(mod.get_metadata("tracker").rfind("Scream Tracker 3.20", 0), 0u) << mod.get_metadata("tracker");
  EXPECT_GE(mod.get_num_channels(), 8);
  EXPECT_GE(mod.get_duration_seconds(), 60.0);
  EXPECT_LE(file_->size(), 400u * 1024u);

  const preview::Levels all = preview::measure(*song_);
  EXPECT_GE(song_->seconds(), 60.0);
  EXPECT_LT(all.peak_db, -0.3);
  EXPECT_GE(all.rms_db, -22.0);
  EXPECT_LE(all.rms_db, -12.0);
  EXPECT_LE(all.longest_quiet_s, 1.0);
  RecordProperty("peak_db", std::to_string(all.peak_db));
  RecordProperty("rms_db", std::to_string(all.rms_db));
  RecordProperty("seconds", std::to_string(song_->seconds()));
}

TEST_F(Piisi, OpeningCarriesTheShow) {
  // The music is there all the way (the last chord's ring-out is quiet for less than the limit), and
  // the theme arrives in time.
  const preview::Levels show = preview::measure(*song_, 0, cue_seconds(piisi::kShowEndFrame));
  EXPECT_LE(show.longest_quiet_s, 0.2);
  EXPECT_GE(show.rms_db, -24.0);
  EXPECT_GE(preview::measure(*song_, 0, 1).rms_db, -40.0) << "no slow fade-in before the first picture";
  openmpt::module mod(*file_);
  double lead_enters = -1;
  for (const RowStart &r : *rows_) {
    const int pattern = mod.get_order_pattern(r.order);
    for (int ch = 0; ch < mod.get_num_channels() && lead_enters < 0; ++ch)
      if (mod.get_pattern_row_channel_command(pattern, r.row, ch, openmpt::module::command_instrument) == piisi::LEAD)
        lead_enters = r.seconds;
    if (lead_enters >= 0) break;
  }
  EXPECT_GE(lead_enters, 0);
  EXPECT_LE(lead_enters, cue_seconds(494)) << "the theme is there for the flag plasma";
}

TEST_F(Piisi, LoopsBackWithoutAGap) {
  openmpt::module mod(*file_);
  const int orders = mod.get_num_orders();
  const int last = mod.get_order_pattern(orders - 1);
  EXPECT_EQ(mod.format_pattern_row_channel_command(last, 63, 0, openmpt::module::command_effect), "B");
  // The loop comes round to what follows the show's score, not to the score itself.
  const int loop_order = mod.get_pattern_row_channel_command(last, 63, 0, openmpt::module::command_parameter);
  const auto loop_start =
      std::find_if(rows_->begin(), rows_->end(), [&](const RowStart &r) { return r.order == loop_order; });
  ASSERT_NE(loop_start, rows_->end());
  EXPECT_NEAR(loop_start->seconds, cue_seconds(piisi::kShowEndFrame), 0.001);
  EXPECT_GE(mod.get_duration_seconds() - loop_start->seconds, 40.0) << "the part that repeats is too short";
  // Played twice through, the join sounds like the rest.
  openmpt::module twice(*file_);
  twice.set_repeat_count(1);
  preview::Render r;
  std::vector<float> block(2 * 4096);
  for (size_t n; (n = twice.read_interleaved_stereo(44100, 4096, block.data())) > 0;)
    r.stereo.insert(r.stereo.end(), block.begin(), block.begin() + 2 * n);
  const double loop_at = mod.get_duration_seconds();
  EXPECT_GT(r.seconds(), 2 * loop_at - loop_start->seconds - 1);
  const preview::Levels join = preview::measure(r, loop_at - 2, loop_at + 2);
  EXPECT_LE(join.longest_quiet_s, 0.1);
  EXPECT_GT(join.rms_db, preview::measure(*song_).rms_db - 8);
}

TEST_F(Piisi, WrittenAsATrackerMusicianWould) {
  openmpt::module mod(*file_);
  std::set<std::string> effects;
  bool volume_column = false;
  for (int p = 0; p < mod.get_num_patterns(); ++p)
    for (int row = 0; row < 64; ++row)
      for (int ch = 0; ch < mod.get_num_channels(); ++ch) {
        effects.insert(mod.format_pattern_row_channel_command(p, row, ch, openmpt::module::command_effect));
        volume_column = volume_column ||
                        mod.format_pattern_row_channel_command(p, row, ch, openmpt::module::command_volumeffect) == "v";
      }
  EXPECT_TRUE(volume_column);
  for (const char *e : {"D", "K", "H", "G", "J", "Q", "S", "B"}) EXPECT_TRUE(effects.count(e)) << "effect " << e;
}

TEST(PiisiInstruments, PlayInConcertPitch) {
  struct Case {
    int instrument;
    uint8_t note;
    double hz;
  };
  const Case cases[] = {
      {piisi::BASS, s3m::note(1, 9), 55.0},   {piisi::BASS, s3m::note(2, 9), 110.0},
      {piisi::PAD, s3m::note(4, 9), 440.0},   {piisi::LEAD, s3m::note(4, 9), 440.0},
      {piisi::LEAD, s3m::note(5, 4), 659.26}, {piisi::PLUCK, s3m::note(4, 9), 440.0},
      {piisi::CHIP, s3m::note(4, 9), 440.0},
  };
  const std::vector<s3m::Sample> kit = piisi::instruments();
  ASSERT_EQ(kit.size(), static_cast<size_t>(piisi::INSTRUMENT_COUNT));
  for (const Case &c : cases) {
    s3m::Module m;
    m.channels = {{0, 7}};
    m.samples = kit;
    s3m::Pattern p;
    p.rows[0][0] = {c.note, static_cast<uint8_t>(c.instrument), s3m::kVolumeNone, 0, 0};
    m.patterns = {p};
    m.orders = {0};
    const preview::Render r = preview::render_song(s3m::write(m));
    // Integer lags limit the resolution to about 1 % at these pitches.
    EXPECT_NEAR(pitch(r, 0.1, c.hz / 1.4, c.hz * 1.4), c.hz, c.hz * 0.012) << "instrument " << c.instrument;
  }
}

}  // namespace
