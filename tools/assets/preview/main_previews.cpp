// mode13-previews OUTDIR: PNG previews of the show's data: the four pictures as the show displays
// them, the logo and the flag as flat grids, a spectrogram of the soundtrack, and its first 20 s
// against the show's cuts.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "assets.h"
#include "music/cues.h"
#include "preview/cue_preview.h"
#include "preview/picture_preview.h"
#include "preview/song_render.h"

#ifndef MODE13_LOGO_SOURCE
#define MODE13_LOGO_SOURCE "src/scenes/logo_grid.cpp"
#endif

namespace {

// Runs a program with an argument vector (no shell); true when it exits with status 0.
bool run(const std::vector<std::string> &argv) {
  std::vector<char *> args;
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return false;
  if (pid == 0) {
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void write_previews(const std::filesystem::path &dir) {
  std::filesystem::create_directories(dir);
  std::vector<uint8_t> module;
  for (const assets::File &f : assets::all_files()) {
    if (f.name.ends_with(".tga"))
      preview::write_png(dir / (f.name.substr(0, f.name.size() - 4) + ".png"), preview::show_picture(f.bytes));
    else
      module = f.bytes;
  }
  preview::write_png(dir / "flag.png", preview::flag_image());
  if (const auto logo = preview::read_logo_rows(MODE13_LOGO_SOURCE))
    preview::write_png(dir / "logo.png", preview::logo_image(*logo));
  else
    std::printf("mode13-previews: no logo rows in %s yet; logo.png skipped\n", MODE13_LOGO_SOURCE);

  const std::string wav = (dir / "piisi.wav").string();
  const preview::Render song = preview::render_song(module);
  preview::write_wav(wav, song);
  const std::string spectrogram = (dir / "piisi-spectrogram.png").string();
  if (!run({"sox", wav, "-n", "remix", "1,2", "spectrogram", "-x", "1200", "-y", "400", "-z", "90", "-t", "piisi.s3m",
            "-o", spectrogram}))
    std::printf("mode13-previews: sox did not run; piisi-spectrogram.png skipped\n");

  // The cues' picture has a spectrogram of its own: the same seconds, raw (no axes), one column a frame.
  const std::string raw = (dir / "piisi-cues-spectrogram.png").string();
  std::optional<preview::Image> cue_spectrogram;
  if (run({"sox", wav, "-n", "trim", "0", std::to_string(preview::kCueSeconds), "remix", "1,2", "spectrogram", "-r",
           "-x", std::to_string(static_cast<int>(preview::kCueSeconds * piisi::kShowFps)), "-y", "257", "-z", "90",
           "-o", raw}))
    cue_spectrogram = preview::read_png(raw);
  std::filesystem::remove(raw);
  preview::write_png(dir / "piisi-cues.png", preview::cue_image(song, cue_spectrogram));
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(
        "usage: mode13-previews OUTDIR\n"
        "Writes PNG previews of the pictures, the logo and the flag, the song as piisi.wav,\n"
        "its spectrogram (when sox is installed) and its first 20 s with the show's cuts\n"
        "(piisi-cues.png) into OUTDIR.\n");
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: mode13-previews OUTDIR\n");
    return 2;
  }
  try {
    write_previews(argv[1]);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "mode13-previews: %s\n", e.what());
    return 1;
  }
  return 0;
}
