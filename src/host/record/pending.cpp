#include "record/pending.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host_os.h"
#include "sys.h"

// The temporary file goes in the folder of path, so that the final rename never crosses file systems.
int pending_create(const char *path, pending_file *out) {
  std::string temp;
  int err = os_make_temp_beside(path, &temp);
  if (err) return err;
  out->final_path = path;
  out->temp_path = temp;
  return 0;
}

void drop_pending(pending_file *f) {
  if (!f->temp_path.empty()) os_remove(f->temp_path.c_str());
  f->temp_path.clear();
}

int pending_commit(pending_file *f) {
  if (f->temp_path.empty()) return 0;
  // The name was checked before the show; it is looked at again, as the show takes a while.
  int err = 0;
  os_kind kind = os_kind_of(f->final_path.c_str());
  if (kind != OS_NOTHING && kind != OS_REGULAR)
    err = SYS_ENOTREG;
  else
    err = os_replace(f->temp_path.c_str(), f->final_path.c_str());
  if (err) os_remove(f->temp_path.c_str());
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
