/*
 * Saves a frame as a PNG, building its name, making the folder if one is given, then writing, and
 * reports the outcome as text, not a status.
 */
#include "screenshot.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame.h"
#include "trace.h"

std::string screenshot_name(const char *name, int k) {
  char file[160];
  if (k == FRAME_PICTURE) {
    const char *base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    const char *dot = std::strrchr(base, '.');
    // A dot that leads the name starts no extension: "art/fish.lbm" gives "fish", ".lbm" stays
    // whole.
    int len = dot && dot != base ? int(dot - base) : int(std::strlen(base));
    std::snprintf(file, sizeof file, "mode13-picture-%.*s.png", len, base);
  } else {
    std::snprintf(file, sizeof file, "mode13-%s-%04d.png", name, k);
  }
  return file;
}

std::string screenshot_save(const char *folder, const char *name, int k, const uint8_t *pixels, const uint8_t *dac) {
  std::string file = screenshot_name(name, k);
  std::string path = file;
  if (folder && *folder) {
    if (mkdir(folder, 0777) != 0 && errno != EEXIST)
      return "cannot make " + std::string(folder) + ": " + std::strerror(errno);
    path = std::string(folder) + "/" + file;
  }
  // Cleared so that EEXIST, left by mkdir for a folder already there, is not given as the reason a
  // write failed.
  errno = 0;
  if (write_frame_png(path.c_str(), pixels, dac)) return "saved " + file;
  int err = errno;
  return "cannot save " + file + (err ? std::string(": ") + std::strerror(err) : std::string());
}
