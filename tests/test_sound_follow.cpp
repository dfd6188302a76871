// The sound kit following the show's time: held with a paused show, moved to where a seek lands, reset for
// a restart, each hand-over with the device's own thread as clean as starting and stopping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clock.h"
#include "sound/sound_devices.h"
#include "sound.h"
#include "sys.h"
#include "testkit.h"

namespace {

std::string module_folder(void) {
  static std::string dir;
  if (dir.empty()) {
    dir = make_temp_dir();
    write_test_module(dir);
  }
  return dir;
}

// Loads the module and plays it on the device, show time standing at 0 (a virtual clock) as it begins.
sound_module *play_from_zero(const sound_device *device) {
  sys_set_data_folder(module_folder().c_str());
  sound_select_device(device, &snd_silent_device);
  clock_init(true, 70, true);
  sound_set_defaults();
  sound_init();
  sound_module *m = nullptr;
  EXPECT_EQ(sound_load_module("piisi.s3m", 1, nullptr, &m), 0);
  sound_play_module(m, 0);
  return m;
}

// Held, the module is moved as far as the show time moves, from where it stood when the hold began: what
// then plays is what libopenmpt's own render from the start has at that place, the notes begun before it
// sounding on; past the song's 15.36 s, as it plays again from its start.
TEST(SoundFollow, TheModuleGoesWhereAnUnbrokenRunPlaysIt) {
  std::vector<float> reference = reference_render(read_file(module_folder() + "/piisi.s3m"), 44100 * 18);
  const int frames = 4096;
  struct move {
    int played;    // frames rendered before the hold, the show clock standing at 0
    double to_ms;  // the show time it moves to
  };
  for (const move &m : {move{0, 1500}, move{0, 250}, move{0, 16400}, move{8820, 3333}, move{8820, 0}}) {
    SCOPED_TRACE(std::to_string(m.played) + " frames, then to " + std::to_string(m.to_ms) + " ms");
    play_from_zero(&snd_silent_device);  // never pulls: the test renders on its own thread
    std::vector<float> got(2 * size_t(std::max(frames, m.played)));
    sound_render(got.data(), m.played);
    sound_hold(true);
    sound_follow_show(m.to_ms);
    sound_hold(false);
    sound_render(got.data(), frames);
    size_t from = 2 * (size_t(m.played) + size_t(std::lround(m.to_ms * 44.1)));
    double here = correlation(got.data(), reference.data() + from, 2 * frames);
    EXPECT_GT(here, 0.99) << "not the music of that place";
    // A tenth of a second off is another place in the music.
    double off = correlation(got.data(), reference.data() + from + 2 * 4410, 2 * frames);
    EXPECT_LT(off, here - 0.05);
    sound_reset();
  }
  // Not held, it stays where it is.
  play_from_zero(&snd_silent_device);
  sound_follow_show(3000);
  std::vector<float> got(2 * frames);
  sound_render(got.data(), frames);
  EXPECT_GT(correlation(got.data(), reference.data(), 2 * frames), 0.99);
  sound_reset();
  sys_set_data_folder(nullptr);
}

// Hold, move and reset while SDL's audio thread pulls the music (here into a file): under ThreadSanitizer
// every hand-over is seen to keep the module to one thread at a time. Held, the music stands still: the
// device writes silence only.
TEST(SoundKitThreads, HoldFollowAndResetHandTheModuleOver) {
  std::string audio = make_temp_dir() + "/audio.f32";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
  auto size = [&] {
    std::error_code e;
    auto n = std::filesystem::file_size(audio, e);
    return e ? std::uintmax_t(0) : n;
  };
  const std::uintmax_t tenth = std::uintmax_t(SOUND_MIXING_RATE / 10) * 2 * sizeof(float);
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE("run " + std::to_string(run));
    play_from_zero(&snd_sdl_device);
    ASSERT_EQ(sound_active_device(), &snd_sdl_device);
    ASSERT_TRUE(wait_until([&] { return size() >= tenth; }, std::chrono::seconds(10)));
    sound_hold(true);
    std::uintmax_t held_at = size();
    sound_follow_show(1000);  // moved while held
    ASSERT_TRUE(wait_until([&] { return size() >= held_at + tenth; }, std::chrono::seconds(10)));
    std::vector<float> written = read_floats(audio);
    EXPECT_TRUE(std::all_of(written.begin() + std::ptrdiff_t(held_at / sizeof(float)) + 2 * 1024, written.end(),
                            [](float v) { return v == 0.0f; }))
        << "music while held";
    sound_hold(false);
    std::uintmax_t going = size();
    ASSERT_TRUE(wait_until([&] { return size() >= going + tenth; }, std::chrono::seconds(10)));
    sound_reset();  // as a restart does: the device closed, the module freed
    EXPECT_EQ(sound_active_device(), nullptr);
  }
  // A module played while held waits for the hold's end.
  sound_hold(true);
  play_from_zero(&snd_sdl_device);
  sound_hold(false);
  std::uintmax_t start = size();
  ASSERT_TRUE(wait_until([&] { return size() >= start + tenth; }, std::chrono::seconds(10)));
  sound_reset();
  sys_set_data_folder(nullptr);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
