#include "record/encoder.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "sys.h"

extern char **environ;

static pid_t encoder = -1;
static int video_pipe = -1, audio_pipe = -1;
static size_t most_video_waiting;
// ffmpeg's standard error, read here so that what it says goes into a line of ours, and the end of it.
static int said_pipe = -1;
static std::string said;

// Bytes waiting for one of the encoder's pipes. The encoder reads its two inputs in an order of its own
// (at start-up it reads one alone), so neither pipe may be allowed to block the other: both are
// non-blocking, and whatever a pipe cannot take yet waits here.
struct out_queue {
  int fd;
  std::vector<uint8_t> bytes;
  size_t head;
};
static out_queue video_queue = {-1, {}, 0}, audio_queue = {-1, {}, 0};

// Where exec would look for program, in PATH's order (as execvp searches it).
static std::vector<std::string> program_candidates(const char *program) {
  if (std::strchr(program, '/')) return {program};
  const char *path = std::getenv("PATH");
  std::string dirs = path ? path : "/bin:/usr/bin";
  std::vector<std::string> found;
  for (size_t at = 0; at <= dirs.size();) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(at, end - at);
    found.push_back((dir.empty() ? std::string(".") : dir) + "/" + program);
    at = end + 1;
  }
  return found;
}

// Starts the encoder as a child that ends with this process. posix_spawn cannot ask for the parent-death
// signal, so this is fork and exec; between the two only async-signal-safe calls are made. Returns the
// child's pid, or -1 with err set to what exec said.
static pid_t spawn_encoder(std::vector<char *> &argv, int video_in, int audio_in, int text_in, int error_out,
                           int *err) {
  std::vector<std::string> paths = program_candidates(argv[0]);
  int report[2];  // exec's errno, if it fails; closed unwritten on success
  if (pipe2(report, O_CLOEXEC) != 0) {
    *err = errno;
    return -1;
  }
  pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    // A group of its own: Ctrl+C and Ctrl+Z at the terminal are for the show, which ends or pauses the
    // recording itself; an encoder that got the SIGINT too would quit first and make it a failed one.
    setpgid(0, 0);
    // If the show dies without its way out (SIGKILL), the encoder goes with it instead of writing on.
    // The signal follows the thread that forked, here the show's main thread, which lives to the end.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);  // the show died before the signal was asked for
    dup2(error_out, 2);                   // first: error_out may be fd 3, which the audio takes next
    dup2(video_in, 0);
    dup2(audio_in, 3);
    dup2(text_in, 4);  // last: text_in lies above 9, and fd 4 may have been one of the others
    if (error_out == 2) fcntl(2, F_SETFD, 0);
    if (video_in == 0) fcntl(0, F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
    if (audio_in == 3) fcntl(3, F_SETFD, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int e = ENOENT;
    for (const std::string &p : paths) {
      execve(p.c_str(), argv.data(), environ);
      if (errno != ENOENT && errno != ENOTDIR) e = errno;  // execvp too reports a file it could not run
    }
    ssize_t written = write(report[1], &e, sizeof e);
    (void)written;
    _exit(127);
  }
  close(report[1]);
  if (child < 0) {
    *err = errno;
    close(report[0]);
    return -1;
  }
  setpgid(child, child);  // here too, so that the group exists whichever of the two runs first
  int e = 0;
  ssize_t n;
  while ((n = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n > 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    *err = e;
    return -1;
  }
  return child;
}

bool encoder_start(std::vector<std::string> args, size_t video_ahead, const std::string &text) {
  // A dead encoder must show as a failed write, not a killed show. Where the run-time catches SIGPIPE (for
  // the trace on standard output) the write fails with EPIPE already; the handler is kept.
  struct sigaction pipe_action;
  if (sigaction(SIGPIPE, nullptr, &pipe_action) == 0 && pipe_action.sa_handler == SIG_DFL)
    std::signal(SIGPIPE, SIG_IGN);
  most_video_waiting = video_ahead;
  int vp[2], ap[2], ep[2], tp[2];
  if (pipe2(vp, O_CLOEXEC) != 0 || pipe2(ap, O_CLOEXEC) != 0 || pipe2(ep, O_CLOEXEC) != 0 || pipe2(tp, O_CLOEXEC) != 0)
    return false;
  // The text is a few hundred bytes, far below what a pipe holds: written whole now, it is there with its
  // end whenever ffmpeg reads it.
  int text_in = fcntl(tp[0], F_DUPFD_CLOEXEC, 10);
  close(tp[0]);
  ssize_t wrote;
  while ((wrote = write(tp[1], text.data(), text.size())) < 0 && errno == EINTR) {
  }
  bool text_written = wrote == ssize_t(text.size());
  close(tp[1]);
  if (text_in < 0 || !text_written) {
    if (text_in >= 0) close(text_in);
    for (int fd : {vp[0], vp[1], ap[0], ap[1], ep[0], ep[1]}) close(fd);
    return false;
  }
  std::vector<char *> argv;
  for (auto &s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  int err = 0;
  encoder = spawn_encoder(argv, vp[0], ap[0], text_in, ep[1], &err);
  close(text_in);
  close(vp[0]);
  close(ap[0]);
  close(ep[1]);
  said_pipe = ep[0];
  said.clear();
  fcntl(said_pipe, F_SETFL, O_NONBLOCK);
  video_pipe = vp[1];
  audio_pipe = ap[1];
  fcntl(video_pipe, F_SETPIPE_SZ, 1 << 20);
  fcntl(video_pipe, F_SETFL, O_NONBLOCK);
  fcntl(audio_pipe, F_SETFL, O_NONBLOCK);
  video_queue.fd = video_pipe;
  audio_queue.fd = audio_pipe;
  if (encoder < 0) {
    close(said_pipe);
    said_pipe = -1;
    std::fprintf(stderr, "mode13: --record needs the ffmpeg program (Debian package ffmpeg): %s\n", std::strerror(err));
    return false;
  }
  return true;
}

static size_t queued(const out_queue &q) { return q.bytes.size() - q.head; }

// Takes what ffmpeg has said so far, keeping the end of it; false once it has closed its standard error.
static bool read_said(void) {
  char buf[4096];
  for (;;) {
    ssize_t n = said_pipe >= 0 ? read(said_pipe, buf, sizeof buf) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN;
    if (n == 0) {
      if (said_pipe >= 0) close(said_pipe);
      said_pipe = -1;
      return false;
    }
    said.append(buf, size_t(n));
    if (said.size() > 2 * sizeof buf) said.erase(0, said.size() - sizeof buf);
  }
}

// Writes what the pipe takes now; false if the encoder is gone.
static bool flush_some(out_queue &q) {
  while (queued(q) > 0) {
    ssize_t w = write(q.fd, q.bytes.data() + q.head, queued(q));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) break;
    if (w <= 0) return false;
    q.head += size_t(w);
  }
  // What was written goes once it is half the queue: a queue that never empties (an encoder slower than
  // the show) would otherwise keep every byte ever sent, gigabytes of an .mp4.
  if (q.head == q.bytes.size()) {
    q.bytes.clear();
    q.head = 0;
  } else if (q.head > q.bytes.size() / 2) {
    q.bytes.erase(q.bytes.begin(), q.bytes.begin() + std::ptrdiff_t(q.head));
    q.head = 0;
  }
  return true;
}

// Keeps both pipes flowing until the video queue holds at most video_ahead bytes: the show waits for the
// encoder only when it is that far behind. False if the encoder is gone.
static bool pump(void) {
  for (;;) {
    if (!flush_some(video_queue) || !flush_some(audio_queue)) return false;
    read_said();
    if (queued(video_queue) <= most_video_waiting) return true;
    // ffmpeg's standard error is read while waiting, so that it never waits for us to read it.
    pollfd p[3] = {{video_queue.fd, POLLOUT, 0},
                   {audio_queue.fd, short(queued(audio_queue) ? POLLOUT : 0), 0},
                   {said_pipe, POLLIN, 0}};
    if (poll(p, 3, -1) < 0) {
      if (errno != EINTR) return false;
      sys_end_if_signalled();  // an encoder that takes nothing does not hold up a signal's end of the show
      continue;
    }
    if ((p[0].revents | p[1].revents) & (POLLERR | POLLNVAL)) return false;
  }
}

static void enqueue(out_queue &q, const void *data, size_t n) {
  const uint8_t *b = static_cast<const uint8_t *>(data);
  q.bytes.insert(q.bytes.end(), b, b + n);
}

bool encoder_send_video(const void *bytes, size_t n) {
  // With nothing waiting, what the pipe takes now goes straight from the frame: an .mp4's frames are
  // 1.8 MB each, and copying each into the queue first cost a second of the show's thread.
  const uint8_t *b = static_cast<const uint8_t *>(bytes);
  while (video_queue.bytes.empty() && n > 0) {
    ssize_t w = write(video_queue.fd, b, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) break;
    if (w <= 0) return false;
    b += w;
    n -= size_t(w);
  }
  enqueue(video_queue, b, n);
  return pump();
}

void encoder_send_audio(const void *bytes, size_t n) {
  if (audio_pipe >= 0) enqueue(audio_queue, bytes, n);
}

// Hands the encoder the rest of both queues, waiting as long as it takes. Each pipe is closed as soon as
// its queue is empty: the encoder may wait for the end of one input before it reads the rest of the other.
static bool drain(void) {
  bool ok = true;
  while (video_pipe >= 0 || audio_pipe >= 0) {
    if (!flush_some(video_queue) || !flush_some(audio_queue)) ok = false;
    if (video_pipe >= 0 && (!ok || !queued(video_queue))) {
      close(video_pipe);
      video_pipe = video_queue.fd = -1;
    }
    if (audio_pipe >= 0 && (!ok || !queued(audio_queue))) {
      close(audio_pipe);
      audio_pipe = audio_queue.fd = -1;
    }
    read_said();
    pollfd p[3] = {{video_pipe, POLLOUT, 0}, {audio_pipe, POLLOUT, 0}, {said_pipe, POLLIN, 0}};
    if ((video_pipe >= 0 || audio_pipe >= 0) && poll(p, 3, -1) < 0 && errno != EINTR) ok = false;
  }
  return ok;
}

// Reads ffmpeg's standard error to its end, which comes when ffmpeg exits.
static void read_all_said(void) {
  while (read_said()) {
    pollfd p = {said_pipe, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno != EINTR) break;
  }
}

bool encoder_finish(bool keep) {
  bool drained = keep && video_pipe >= 0 ? drain() : true;
  if (video_pipe >= 0) close(video_pipe);
  if (audio_pipe >= 0) close(audio_pipe);
  video_pipe = audio_pipe = -1;
  if (encoder < 0) return true;
  if (!keep) kill(encoder, SIGKILL);
  if (keep) read_all_said();
  if (said_pipe >= 0) close(said_pipe);
  said_pipe = -1;
  int status = 0;
  while (waitpid(encoder, &status, 0) < 0 && errno == EINTR) {
  }
  encoder = -1;
  // At -loglevel error whatever ffmpeg says is an error, and it may say one and still exit with 0 (it does
  // when it cannot write the end of its file).
  return drained && WIFEXITED(status) && WEXITSTATUS(status) == 0 && encoder_complaint().empty();
}

std::string encoder_complaint(void) {
  size_t end = said.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  size_t start = said.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  return said.substr(start, end + 1 - start);
}
