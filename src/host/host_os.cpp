// The host's system calls on POSIX systems (Linux): see host_os.h.
#include "host_os.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio_ext.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sys.h"

std::string os_own_executable(void) {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || size_t(n) >= path.size()) return "";
  path.resize(size_t(n));
  return path;
}

std::vector<std::filesystem::path> os_data_folders(const std::filesystem::path &program_folder) {
  return {program_folder / "data", program_folder.parent_path() / "share" / "mode13"};
}

bool os_is_terminal(FILE *stream) { return isatty(fileno(stream)); }

bool os_window_system_reachable(void) {
  const char *names[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  for (const char *n : names) {
    const char *v = std::getenv(n);
    if (v && *v) return true;
  }
  return false;
}

size_t os_read_typed(char *bytes, size_t n) {
  pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) != 1 || !(p.revents & POLLIN)) return 0;
  ssize_t got = read(STDIN_FILENO, bytes, n);
  return got > 0 ? size_t(got) : 0;
}

void os_discard_typed_input(void) {
  if (!isatty(STDIN_FILENO)) return;
  pid_t foreground = tcgetpgrp(STDIN_FILENO);
  if (foreground >= 0 && foreground != getpgrp()) return;  // in the background, what is typed is the shell's
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  pthread_sigmask(SIG_BLOCK, &ttou, &old);
  tcflush(STDIN_FILENO, TCIFLUSH);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

os_kind os_kind_of(const char *path) {
  struct stat st;
  if (lstat(path, &st) != 0) return OS_NOTHING;
  if (S_ISREG(st.st_mode)) return OS_REGULAR;
  if (S_ISDIR(st.st_mode)) return OS_FOLDER;
  if (S_ISLNK(st.st_mode)) return OS_LINK;
  return OS_OTHER;
}

int os_make_folder(const char *path) { return mkdir(path, 0777) == 0 || errno == EEXIST ? 0 : errno; }

static os_file_id id_of(const struct stat &st) {
  os_file_id id;
  id.known = true;
  id.regular = S_ISREG(st.st_mode);
  id.volume = st.st_dev;
  id.file = st.st_ino;
  return id;
}

os_file_id os_identify(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 ? id_of(st) : os_file_id{};
}

os_file_id os_identify_stream(FILE *stream) {
  struct stat st;
  return fstat(fileno(stream), &st) == 0 ? id_of(st) : os_file_id{};
}

// A stream on a descriptor of our own (not -1), or null with fdopen's errno and the descriptor closed.
static FILE *stream_or_close(int fd, const char *mode) {
  FILE *f = fdopen(fd, mode);
  if (!f) {
    int err = errno;
    close(fd);
    errno = err;
  }
  return f;
}

FILE *os_stream_on(int fd) {
  int own = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  return own >= 0 ? stream_or_close(own, "wb") : nullptr;
}

void os_drop_unwritten(FILE *stream) { __fpurge(stream); }

FILE *os_open_output(const char *path) { return std::fopen(path, "wbe"); }

// Opens path for writing without emptying it: a run that fails before its first frame leaves an earlier
// trace as it was. A FIFO is waited on until it has a reader, as long as no signal ends the show. -1 with
// errno set if it cannot be opened.
static int open_unemptied(const char *path) {
  struct stat st;
  bool fifo = stat(path, &st) == 0 && S_ISFIFO(st.st_mode);
  for (;;) {
    // Non-blocking, so that the wait for a FIFO's reader is this loop's, which a signal can end.
    int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    if (!(fifo && errno == ENXIO) && errno != EINTR) return -1;
    sys_end_if_signalled();
    usleep(10000);
  }
}

FILE *os_open_unemptied(const char *path) {
  int fd = open_unemptied(path);
  return fd >= 0 ? stream_or_close(fd, "w") : nullptr;
}

int os_empty(FILE *stream) { return ftruncate(fileno(stream), 0) == 0 ? 0 : -1; }

int os_make_temp_beside(const char *path, std::string *temp) {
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
  *temp = name.data();
  return 0;
}

int os_replace(const char *from, const char *to) { return std::rename(from, to) == 0 ? 0 : errno; }

void os_remove(const char *path) { unlink(path); }

void os_outputs_prepare(void) {
  struct sigaction sa;
  if (sigaction(SIGXFSZ, nullptr, &sa) == 0 && sa.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

void *os_library_open(const char *name, std::string *why) {
  void *library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (!library && why) *why = dlerror();
  return library;
}

void *os_library_symbol(void *library, const char *name) { return dlsym(library, name); }

static int saved_stderr = -1;

void os_mute_stderr(void) {
  std::fflush(stderr);
  saved_stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_stderr >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
}

void os_unmute_stderr(void) {
  if (saved_stderr < 0) return;
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  saved_stderr = -1;
}

void os_cond_init(pthread_cond_t *cond) {
  pthread_condattr_t attr;
  pthread_condattr_init(&attr);
  pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
  pthread_cond_init(cond, &attr);
  pthread_condattr_destroy(&attr);
}

int os_wake_open(void) { return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void os_wake_set(int wake) {
  const uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(wake, &one, sizeof one);  // fails only with the count full: awake anyway
}

void os_wait_wake_or(int wake, int fd, int timeout_ms) {
  pollfd fds[2] = {{wake, POLLIN, 0}, {fd, POLLIN, 0}};
  if (poll(fds, 2, timeout_ms) > 0 && (fds[0].revents & POLLIN)) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = read(wake, &count, sizeof count);  // the count back to 0: only its change matters
  }
}
