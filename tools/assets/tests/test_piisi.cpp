// The soundtrack as a listener gets it from libopenmpt at 44100 Hz: long enough, loud enough,
// never clipping, never falling silent, looping back to its start, and in tune.
#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <set>

#include "music/instruments.h"
#include "music/piisi.h"
#include "pitch.h"
#include "preview/song_render.h"

namespace {

using testing_support::pitch;

class Piisi : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    file_ = new std::vector<uint8_t>(s3m::write(piisi::module()));
    song_ = new preview::Render(preview::render_song(*file_));
  }
  static void TearDownTestSuite() {
    delete song_;
    delete file_;
  }
  static std::vector<uint8_t>* file_;
  static preview::Render* song_;
};
std::vector<uint8_t>* Piisi::file_ = nullptr;
preview::Render* Piisi::song_ = nullptr;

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
  // The show lasts about 19 s: the music must be there all the way, and the theme arrive in time.
  const preview::Levels opening = preview::measure(*song_, 0, 19);
  EXPECT_LE(opening.longest_quiet_s, 0.2);
  EXPECT_GE(opening.rms_db, -24.0);
  EXPECT_GE(preview::measure(*song_, 0, 1).rms_db, -40.0) << "no slow fade-in before the first picture";
  openmpt::module mod(*file_);
  double lead_enters = -1;
  const double row_seconds = 6 * 2.5 / 125;
  for (int order = 0, row_count = 0; order < mod.get_num_orders() && lead_enters < 0; ++order) {
    const int pattern = mod.get_order_pattern(order);
    for (int row = 0; row < mod.get_pattern_num_rows(pattern) && lead_enters < 0; ++row, ++row_count)
      for (int ch = 0; ch < mod.get_num_channels(); ++ch)
        if (mod.get_pattern_row_channel_command(pattern, row, ch, openmpt::module::command_instrument) == piisi::LEAD)
          lead_enters = row_count * row_seconds;
  }
  EXPECT_GE(lead_enters, 0);
  EXPECT_LT(lead_enters, 19.0);
}

TEST_F(Piisi, LoopsBackWithoutAGap) {
  openmpt::module mod(*file_);
  const int orders = mod.get_num_orders();
  const int last = mod.get_order_pattern(orders - 1);
  EXPECT_EQ(mod.format_pattern_row_channel_command(last, 63, 0, openmpt::module::command_effect), "B");
  EXPECT_EQ(mod.get_pattern_row_channel_command(last, 63, 0, openmpt::module::command_parameter), 0);
  // Played twice through, the join sounds like the rest.
  openmpt::module twice(*file_);
  twice.set_repeat_count(1);
  preview::Render r;
  std::vector<float> block(2 * 4096);
  for (size_t n; (n = twice.read_interleaved_stereo(44100, 4096, block.data())) > 0;)
    r.stereo.insert(r.stereo.end(), block.begin(), block.begin() + 2 * n);
  const double loop_at = mod.get_duration_seconds();
  EXPECT_GT(r.seconds(), 2 * loop_at - 1);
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
  for (const char* e : {"D", "K", "H", "G", "J", "Q", "S", "B"}) EXPECT_TRUE(effects.count(e)) << "effect " << e;
}

TEST(PiisiInstruments, PlayInConcertPitch) {
  struct Case { int instrument; uint8_t note; double hz; };
  const Case cases[] = {
      {piisi::BASS, s3m::note(1, 9), 55.0},   {piisi::BASS, s3m::note(2, 9), 110.0},
      {piisi::PAD, s3m::note(4, 9), 440.0},   {piisi::LEAD, s3m::note(4, 9), 440.0},
      {piisi::LEAD, s3m::note(5, 4), 659.26}, {piisi::PLUCK, s3m::note(4, 9), 440.0},
      {piisi::CHIP, s3m::note(4, 9), 440.0},
  };
  const std::vector<s3m::Sample> kit = piisi::instruments();
  ASSERT_EQ(kit.size(), static_cast<size_t>(piisi::INSTRUMENT_COUNT));
  for (const Case& c : cases) {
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
