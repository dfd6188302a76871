#include "record/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frame.h"
#include "host_os.h"
#include "record/pending.h"
#include "record/png.h"
#include "record/trace.h"
#include "sys.h"

std::string screenshot_name(const char *name, int k) {
  char file[160];
  if (k == FRAME_PICTURE) {
    const char *base = std::strrchr(name, '/');
    base = base ? base + 1 : name;
    const char *dot = std::strrchr(base, '.');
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
    if (int err = os_make_folder(folder)) return "cannot make " + std::string(folder) + ": " + std::strerror(err);
    path = std::string(folder) + "/" + file;
  }
  // Written as --frames writes its frames: under a temporary name, renamed once whole, so that a screenshot
  // that fails leaves no half a PNG and an earlier one of its name as it was.
  pending_file png_file;
  int err = pending_create(path.c_str(), &png_file);
  if (!err) err = write_frame_png(png_file.temp_path.c_str(), pixels, dac);
  if (!err)
    err = pending_commit(&png_file);
  else
    drop_pending(&png_file);
  if (!err) return "saved " + file;
  return "cannot save " + file + ": " + sys_error_text(err);
}
