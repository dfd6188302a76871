#include "rec_pending.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The temporary file goes in the folder of path, so that the final rename never crosses file systems.
bool make_pending(const char *path, pending_file *out) {
  std::string p = path;
  size_t slash = p.rfind('/');
  std::string folder = slash == std::string::npos ? "." : p.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string tmpl = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) {
    std::fprintf(stderr, "mode13: cannot write %s: %s\n", path, std::strerror(errno));
    return false;
  }
  // mkstemp makes the file private; the finished file gets the permissions any new file would.
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  close(fd);
  out->final_path = path;
  out->temp_path = name.data();
  return true;
}

void drop_pending(pending_file *f) {
  if (!f->temp_path.empty()) unlink(f->temp_path.c_str());
  f->temp_path.clear();
}

bool keep_pending(pending_file *f) {
  if (f->temp_path.empty()) return true;
  bool ok = std::rename(f->temp_path.c_str(), f->final_path.c_str()) == 0;
  if (!ok) {
    std::fprintf(stderr, "mode13: cannot write %s: %s\n", f->final_path.c_str(), std::strerror(errno));
    unlink(f->temp_path.c_str());
  }
  f->temp_path.clear();
  return ok;
}
