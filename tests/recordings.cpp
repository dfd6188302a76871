/*
 * Builds a set of recordings by running the program under test five times at once, then leaves
 * beside them a status and an error file for each run and each decode. recordings_dir picks or
 * makes the folder on first use and remembers it for the process, and recorded_run reads the two
 * small files back from there, so a check never needs the run itself.
 */
#include "recordings.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

bool have_ffmpeg(void) { return on_path("ffmpeg") && on_path("ffprobe"); }

std::vector<uint8_t> saturated_blocks(void) {
  std::vector<uint8_t> map(768), pixels(64000);
  const uint8_t level[3] = {0, 128, 255};
  for (int c = 0; c < 27; c++) {
    // The index c is read as three base-3 digits, one a channel: c = 5 has digits 0, 1, 2 and
    // gives blue 0, green 128, red 255.
    map[3 * c] = level[c / 9];          // blue
    map[3 * c + 1] = level[c / 3 % 3];  // green
    map[3 * c + 2] = level[c % 3];      // red
  }
  // Eight blocks across and five down make 40, so after block 26 the colours start again: the last
  // block, number 39, has colour 12.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) pixels[y * 320 + x] = uint8_t((y / 40 * 8 + x / 40) % 27);
  return tga_bytes(map, pixels);
}

void make_recordings(const std::string &dir) {
  write_test_pictures(dir);
  write_test_module(dir);
  const std::string mp4 = dir + "/mp4";
  std::filesystem::create_directories(mp4);
  write_test_pictures(mp4);
  write_test_module(mp4);
  // Must come after write_test_pictures, so that this picture is the one left under the name.
  write_file(mp4 + "/pressent.tga", saturated_blocks());
  // All at once: each is an offline render of its own, and the .mp4 takes longest by far.
  const struct {
    const char *name;
    std::vector<std::string> args;
  } runs[] = {
      {"show", {"--data", dir, "--record", dir + "/show.mkv", "--frames", dir + "/frames", "--trace", dir + "/trace"}},
      {"again", {"--data", dir, "--record", dir + "/again.mkv"}},
      {"rate", {"--data", dir, "--record", dir + "/rate.mkv", "--record-fps", "10"}},
      {"start", {"--data", dir, "--record", dir + "/start.mkv", "--start", "3.01"}},
      {"mp4",
       {"--data", mp4, "--record", mp4 + "/show.mp4", "--wav", mp4 + "/show.wav", "--trace", mp4 + "/trace", "--frames",
        mp4 + "/frames"}},
  };
  auto note = [&](const std::string &name, const run_result &r) {
    std::string status = std::to_string(r.status);
    write_file(dir + "/" + name + ".status", std::vector<uint8_t>(status.begin(), status.end()));
    write_file(dir + "/" + name + ".err", std::vector<uint8_t>(r.err.begin(), r.err.end()));
  };
  // Kept in the order of runs: the indices 0 to 4 below depend on it.
  std::vector<std::unique_ptr<live_run>> started;
  for (const auto &r : runs) started.push_back(std::make_unique<live_run>(r.args));
  note("show", started[0]->finish());
  // The .mkv decoded once for the checks that count or compare its frames, while the .mp4 is still made.
  std::jthread decode([&] {
    // Started only once show has finished, as it reads show.mkv; the jthread joins on leaving the
    // function, so show.rgb is complete by then.
    note("decoded", run_program({"ffmpeg", "-v", "error", "-threads", "0", "-i", dir + "/show.mkv", "-map", "0:v",
                                 "-vsync", "0", "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", dir + "/show.rgb"}));
  });
  note("again", started[1]->finish());
  note("rate", started[2]->finish());
  note("rate-decoded", run_program({"ffmpeg", "-v", "error", "-i", dir + "/rate.mkv", "-map", "0:v", "-vsync", "0",
                                    "-f", "rawvideo", "-pix_fmt", "rgb24", "-y", dir + "/rate.rgb"}));
  note("start", started[3]->finish());
  note("mp4", started[4]->finish());
}

const std::string &recordings_dir(void) {
  static std::string dir;
  if (dir.empty() && have_ffmpeg()) {
    if (const char *made = std::getenv("MODE13_RECORDING")) {
      dir = made;
    } else {
      dir = make_temp_dir();
      make_recordings(dir);
    }
  }
  return dir;
}

run_result recorded_run(const std::string &name) {
  auto status = read_file(recordings_dir() + "/" + name + ".status"),
       err = read_file(recordings_dir() + "/" + name + ".err");
  std::string text(status.begin(), status.end());
  // Empty text gives -1 here because std::stoi would throw on it.
  return {text.empty() ? -1 : std::stoi(text), "", std::string(err.begin(), err.end())};
}
