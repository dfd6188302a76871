#include "record/pending.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sys.h"

// The temporary file goes in the folder of path, so that the final rename never crosses file systems.
int pending_create(const char *path, pending_file *out) {
  std::string p = path;
  size_t slash = p.rfind('/');
  std::string folder = slash == std::string::npos ? "." : p.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  std::string tmpl = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = mkstemp(name.data());
  if (fd < 0) return errno;
  // mkstemp makes the file private; the finished file gets the permissions of the one it replaces, without
  // its set-id bits, or else those any new file would get.
  struct stat st;
  mode_t mode;
  if (lstat(path, &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 01777;
  } else {
    mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(fd, mode);
  close(fd);
  out->final_path = path;
  out->temp_path = name.data();
  return 0;
}

void drop_pending(pending_file *f) {
  if (!f->temp_path.empty()) unlink(f->temp_path.c_str());
  f->temp_path.clear();
}

int pending_commit(pending_file *f) {
  if (f->temp_path.empty()) return 0;
  // The name was checked before the show; it is looked at again, as the show takes a while.
  struct stat st;
  int err = 0;
  if (lstat(f->final_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    err = SYS_ENOTREG;
  else if (std::rename(f->temp_path.c_str(), f->final_path.c_str()) != 0)
    err = errno;
  if (err) unlink(f->temp_path.c_str());
  f->temp_path.clear();
  return err;
}

bool make_pending(const char *path, pending_file *out) {
  int err = pending_create(path, out);
  if (err) std::fprintf(stderr, "mode13: cannot write %s: %s\n", path, sys_error_text(err));
  return !err;
}

bool keep_pending(pending_file *f) {
  std::string path = f->final_path;
  int err = pending_commit(f);
  if (err) std::fprintf(stderr, "mode13: cannot write %s: %s\n", path.c_str(), sys_error_text(err));
  return !err;
}
