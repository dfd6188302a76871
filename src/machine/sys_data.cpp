#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "sys.h"

static std::string data_folder;

void sys_set_data_folder(const char *folder) { data_folder = folder ? folder : ""; }

FILE *sys_open_data(const char *name, const char *mode) {
  std::string path = data_folder.empty() ? name : data_folder + "/" + name;
  // Non-blocking, so that a FIFO's open does not wait for a writer; the check below refuses it anyway.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = S_ISDIR(st.st_mode) ? EISDIR : SYS_ENOTREG;
  else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
    err = errno;
  // On success the stream owns fd and fclose will close it; when fdopen fails, fd is still ours to
  // close.
  FILE *f = err ? nullptr : fdopen(fd, mode);
  if (!f) {
    if (!err) err = errno;
    close(fd);
    // Set last, because close may overwrite errno.
    errno = err;
  }
  return f;
}
