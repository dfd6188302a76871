// The soundtrack: the kit's file checks and error lines, its devices, and what the show does with it.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include <libopenmpt/libopenmpt.hpp>

#include "s3m_maker.h"
#include "sound/sound_devices.h"
#include "sound.h"
#include "sys.h"
#include "testkit.h"

namespace {

TEST(SoundErrors, TextsOfTheCodesTheShowCanMeet) {
  const struct {
    int code;
    const char *text;
  } cases[] = {{0, "OK"},
               {2, "Out of memory"},
               {13, "Unable to open file"},
               {14, "Unable to read file"},
               {15, "Invalid module file"},
               {21, "Sound Device hardware failure"},
               {23, "File does not exist"},
               {25, "Access denied"},
               {27, "Too many open files"},
               {29, "Unexpected end of file"},
               {30, "Invalid path"},
               {43, "Unable to lock memory"}};
  for (const auto &c : cases) EXPECT_STREQ(sound_error_text[c.code], c.text) << c.code;
  for (int code = 0; code < SOUND_ERROR_COUNT; code++) ASSERT_NE(sound_error_text[code], nullptr) << code;
}

// As root, permission bits refuse nothing and the open-file limit is far away: the mapping is tested directly.
TEST(SoundErrors, OpenFailuresMapToTheKitsCodes) {
  const struct {
    int err, code;
  } cases[] = {{ENOENT, 23}, {ENOTDIR, 23}, {EACCES, 25}, {EPERM, 25}, {EMFILE, 27},
               {ENFILE, 27}, {ENOMEM, 2},   {EISDIR, 14}, {EIO, 14},   {ENAMETOOLONG, 30}};
  for (const auto &c : cases) EXPECT_EQ(sound_open_error_code(c.err), c.code) << std::strerror(c.err);
}

TEST(SoundModuleCheck, TheMadeModuleIsWholeAndEveryShorterPrefixEndsEarly) {
  made_module m = make_test_module();
  ASSERT_EQ(sound_check_s3m(m.bytes.data(), m.bytes.size()), 0);
  // The last sample's data ends the file, so a cut anywhere leaves something the header points to outside it.
  for (size_t size = 0; size < m.bytes.size(); size++)
    ASSERT_EQ(sound_check_s3m(m.bytes.data(), size), SOUND_ERR_END_OF_FILE) << "cut at " << size;
}

TEST(SoundModuleCheck, SignatureAndSampleSizes) {
  made_module m = make_test_module();
  std::vector<uint8_t> b = m.bytes;
  b[46] = 'X';  // "SCXM"
  EXPECT_EQ(sound_check_s3m(b.data(), b.size()), SOUND_ERR_INVALID_MODULE);

  // The drum's flags: a 16-bit or a stereo sample of the same length needs twice the bytes.
  size_t drum_flags = m.instruments_at + 80 + 31;
  for (uint8_t flags : {uint8_t(2), uint8_t(4)}) {
    b = m.bytes;
    b[drum_flags] = flags;
    EXPECT_EQ(sound_check_s3m(b.data(), b.size()), SOUND_ERR_END_OF_FILE) << int(flags);
  }
  // A pattern whose packed length runs past the end.
  b = m.bytes;
  b[m.patterns_at] = 0xFF;
  b[m.patterns_at + 1] = 0xFF;
  EXPECT_EQ(sound_check_s3m(b.data(), b.size()), SOUND_ERR_END_OF_FILE);
  // Empty slots (parapointer 0) and non-sample instruments own no data.
  b = m.bytes;
  b[m.instruments_at + 80] = 0;
  b.resize(m.samples_at + 64);  // keep the wave, drop the drum
  EXPECT_EQ(sound_check_s3m(b.data(), b.size()), 0);
}

// piisi.s3m as each case makes it, the other four data files being the test pictures.
enum module_file { MISSING, NO_SIGNATURE, SHORT_HEADER, CUT_IN_SAMPLES, DIRECTORY, REJECTED, VALID };

std::string show_folder(module_file kind) {
  std::string dir = make_temp_dir();
  write_test_pictures(dir);
  std::string path = dir + "/piisi.s3m";
  made_module m = make_test_module();
  switch (kind) {
    case MISSING:
      break;
    case NO_SIGNATURE:
      write_file(path, std::vector<uint8_t>(120, 'x'));
      break;
    case SHORT_HEADER:
      write_file(path, std::vector<uint8_t>(m.bytes.begin(), m.bytes.begin() + 50));
      break;
    case CUT_IN_SAMPLES:
      write_file(path, std::vector<uint8_t>(m.bytes.begin(), m.bytes.end() - 1000));
      break;
    case DIRECTORY:
      std::filesystem::create_directory(path);
      break;
    case REJECTED: {  // the signature is there, and every extent fits, but it is no Scream Tracker 3 file
      std::vector<uint8_t> b(120, 0);
      std::memcpy(&b[44], "SCRM", 4);
      write_file(path, b);
      break;
    }
    case VALID:
      write_test_module(dir);
      break;
  }
  return dir;
}

TEST(Soundtrack, ModuleFileFaultsEndTheShowWithTheKitsLine) {
  const struct {
    module_file kind;
    const char *err;
    int status;
  } cases[] = {
      {MISSING, "MIDAS Error: File does not exist\n", 255},
      {NO_SIGNATURE, "MIDAS Error: Invalid module file\n", 255},
      {SHORT_HEADER, "MIDAS Error: Unexpected end of file\n", 255},
      {CUT_IN_SAMPLES, "MIDAS Error: Unexpected end of file\n", 255},
      {DIRECTORY, "MIDAS Error: Unable to read file\n", 255},
      {REJECTED, "MIDAS Error: Invalid module file\n", 255},
      {VALID, "", 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.kind);
    std::string dir = show_folder(c.kind);
    run_result r = run_mode13({"--headless", "--data", dir, "--trace", "-"});
    EXPECT_EQ(r.status, c.status);
    // A module that is not there is said first in a line of ours, naming the folder: the kit's names nothing.
    EXPECT_EQ(r.err, (c.kind == MISSING ? "mode13: no piisi.s3m in " + dir + "\n" : std::string()) + c.err);
    if (c.status == 255)
      EXPECT_EQ(r.out, "");  // the screen never left text mode: not one frame was shown
    else
      EXPECT_EQ(lines_of(r.out).size(), 984u);  // the whole show, with the music playing throughout
  }
}

TEST(Soundtrack, EscapeAtTheStartStopsTheMusicQuietly) {
  std::string dir = show_folder(VALID);
  run_result r = run_mode13({"--headless", "--data", dir, "--trace", "-"}, "\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  // With the machine's own sound devices (none here, usually): whatever the system tries stays off stderr.
  r = run_mode13({"--data", dir}, "\x1b");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

TEST(Soundtrack, NoAudioDeviceMeansSilenceAndNoMessage) {
  std::string dir = show_folder(VALID);
  run_result r = run_mode13({"--data", dir}, "\x1b", {"SDL_AUDIODRIVER=no-such-driver"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

// The first frame of the device's first block with sound: it outputs silence in whole blocks until the
// show's first frame. The count of frames if it has none yet.
size_t first_sounding_block(const std::vector<float> &heard, size_t block) {
  size_t first = 0;
  while (first < heard.size() && heard[first] == 0) first++;
  return first / 2 / block * block;
}

// SDL's disk driver stands in for a sound card: what the device was given is what the player mixed. The
// device is given sound at the pace it plays; once it has the seconds compared after the silence before
// the module starts, the show is ended.
TEST(Soundtrack, TheCardPlaysWhatThePlayerMixes) {
  std::string dir = show_folder(VALID);
  std::string audio = make_temp_dir() + "/audio.f32";
  const int compared = 3 * SOUND_MIXING_RATE, block = 512, searched = 16 * block;
  live_run run({"--data", dir}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio});
  ASSERT_TRUE(wait_until(
      [&] {
        std::vector<float> so_far = read_floats(audio);
        return run.exited() || first_sounding_block(so_far, block) + size_t(compared) <= so_far.size() / 2;
      },
      std::chrono::seconds(30), std::chrono::milliseconds(20)));
  run.signal(SIGTERM);
  ASSERT_TRUE(run.wait_exit(std::chrono::seconds(3))) << "still running after SIGTERM";
  ASSERT_EQ(run.status(), 143) << run.err();
  EXPECT_FALSE(run.signalled()) << "killed by the signal, not ended by the show";
  EXPECT_EQ(run.err().find("MIDAS"), std::string::npos) << run.err();
  std::vector<float> heard = read_floats(audio);
  std::vector<float> mixed = reference_render(make_test_module().bytes, compared + searched);
  ASSERT_GT(heard.size(), size_t(2 * compared));
  double energy = 0;
  for (float v : heard) energy += double(v) * v;
  EXPECT_GT(std::sqrt(energy / double(heard.size())), 0.01);

  // The device outputs silence in whole blocks until the show's first frame; its first block with sound starts
  // the module where the show's clock will be when the card plays that block, so part-way in.
  size_t first = first_sounding_block(heard, block);
  ASSERT_LE(first + size_t(compared), heard.size() / 2);
  double best = 0;
  size_t best_at = 0;
  for (size_t at = 0; at < size_t(searched); at++) {
    double c = correlation(&heard[2 * first], &mixed[2 * at], 2 * size_t(SOUND_MIXING_RATE / 10));
    if (c > best) best = c, best_at = at;
  }
  EXPECT_GE(best_at, size_t(block / 2)) << "the card's wait for the block it plays first is not made up for";
  EXPECT_GT(correlation(&heard[2 * first], &mixed[2 * best_at], 2 * size_t(compared)), 0.99)
      << "from frame " << best_at << " of the module on";
}

// The kit in this process, with SDL's disk driver playing on its own thread: the ThreadSanitizer build runs it.
TEST(SoundKitThreads, StartPlayStopFreeClose) {
  std::string dir = show_folder(VALID);
  std::string audio = dir + "/audio.f32";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
  sys_set_data_folder(dir.c_str());
  sound_select_device(&snd_sdl_device, &snd_silent_device);

  sound_set_defaults();
  sound_init();
  EXPECT_EQ(sound_active_device(), &snd_sdl_device);
  sound_module *m = nullptr;
  ASSERT_EQ(sound_load_module("piisi.s3m", 1, nullptr, &m), 0);
  ASSERT_NE(m, nullptr);
  sound_play_module(m, 0);
  // A quarter of a second handed to the device, block by block, while this thread goes on.
  const auto quarter = std::uintmax_t(SOUND_MIXING_RATE / 4) * 2 * sizeof(float);
  EXPECT_TRUE(wait_until(
      [&] {
        std::error_code e;
        auto size = std::filesystem::file_size(audio, e);
        return !e && size >= quarter;
      },
      std::chrono::seconds(10)));
  sound_stop_module(m);
  EXPECT_EQ(sound_free_module(m), 0);
  EXPECT_EQ(sound_free_module(nullptr), 0);
  sound_close();
  EXPECT_EQ(sound_active_device(), nullptr);
  sound_close();  // a second close does nothing

  sys_set_data_folder(nullptr);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  std::vector<float> heard = read_floats(audio);
  float peak = 0;
  for (float v : heard) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01f);
}

TEST(SoundKitThreads, LoadFailureKeepsNothing) {
  std::string dir = show_folder(CUT_IN_SAMPLES);
  sys_set_data_folder(dir.c_str());
  sound_select_device(&snd_silent_device, nullptr);
  sound_set_defaults();
  sound_init();
  EXPECT_EQ(sound_active_device(), &snd_silent_device);
  int untouched;
  sound_module *m = reinterpret_cast<sound_module *>(&untouched);
  EXPECT_EQ(sound_load_module("piisi.s3m", 1, nullptr, &m), SOUND_ERR_END_OF_FILE);
  EXPECT_EQ(m, reinterpret_cast<sound_module *>(&untouched));
  sound_close();
  sys_set_data_folder(nullptr);
}

}  // namespace
