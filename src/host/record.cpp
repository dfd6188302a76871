#include "record.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "clock.h"
#include "fit.h"
#include "rec_ffmpeg_args.h"
#include "rec_pending.h"
#include "rec_progress.h"
#include "rec_wav.h"
#include "sound.h"
#include "sys.h"
#include "vga.h"

extern char **environ;

constexpr int AUDIO_RATE = SOUND_MIXING_RATE, EXIT_RECORDING_FAILED = 3;

static bool active;
static record_settings cfg;
static int (*audio_source)(float *, int);

static pending_file video_file, wav_file;
static pid_t encoder = -1;
static int video_pipe = -1, audio_pipe = -1;
static FILE *wav;
static int64_t frames_written, samples_written;

static bool ends_with(const char *s, const char *suffix) {
  size_t n = std::strlen(s), m = std::strlen(suffix);
  return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

// Bytes waiting for one of the encoder's pipes. The encoder reads its two inputs in an order of its own
// (at start-up it reads one alone), so neither pipe may be allowed to block the other: both are
// non-blocking, and whatever a pipe cannot take yet waits here.
struct out_queue {
  int fd;
  std::vector<uint8_t> bytes;
  size_t head;
};
static out_queue video_queue = {-1, {}, 0}, audio_queue = {-1, {}, 0};

static bool start_encoder(bool mp4) {
  int vp[2], ap[2];
  if (pipe2(vp, O_CLOEXEC) != 0 || pipe2(ap, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, vp[0], 0);
  posix_spawn_file_actions_adddup2(&fa, ap[0], 3);
  auto args = ffmpeg_arguments(&cfg, mp4, video_file.temp_path);
  std::vector<char *> argv;
  for (auto &s : args) argv.push_back(s.data());
  argv.push_back(nullptr);
  int err = posix_spawnp(&encoder, "ffmpeg", &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  close(vp[0]);
  close(ap[0]);
  video_pipe = vp[1];
  audio_pipe = ap[1];
  fcntl(video_pipe, F_SETPIPE_SZ, 1 << 20);
  fcntl(video_pipe, F_SETFL, O_NONBLOCK);
  fcntl(audio_pipe, F_SETFL, O_NONBLOCK);
  video_queue.fd = video_pipe;
  audio_queue.fd = audio_pipe;
  if (err != 0) {
    encoder = -1;
    std::fprintf(stderr, "mode13: --record needs the ffmpeg program (Debian package ffmpeg): %s\n",
                 std::strerror(err));
    return false;
  }
  return true;
}

bool record_open(const record_settings *settings) {
  cfg = *settings;
  if (cfg.video_path) {
    bool mp4 = ends_with(cfg.video_path, ".mp4"), mkv = ends_with(cfg.video_path, ".mkv");
    if (!mp4 && !mkv) {
      std::fprintf(stderr, "mode13: --record makes .mkv or .mp4 files, not '%s' (see mode13 --help)\n",
                   cfg.video_path);
      return false;
    }
    if (!make_pending(cfg.video_path, &video_file)) return false;
    std::signal(SIGPIPE, SIG_IGN);  // a dead encoder shows as a failed write, not a killed show
    if (!start_encoder(mp4)) {
      drop_pending(&video_file);
      return false;
    }
  }
  if (cfg.wav_path) {
    if (!make_pending(cfg.wav_path, &wav_file) || !(wav = wav_create(wav_file.temp_path.c_str()))) {
      record_close(255);  // not a show that ended: nothing is kept
      return false;
    }
  }
  progress_start(int64_t(std::llround(cfg.expected_ms * cfg.fps / 1000.0)), cfg.fps);
  active = cfg.video_path || cfg.wav_path;
  sys_at_exit(record_close);
  clock_set_listener(record_advance);
  return true;
}

void record_set_audio(int (*render)(float *, int)) { audio_source = render; }

[[noreturn]] static void encoder_failed(void) {
  progress_end(false, frames_written);
  sys_fatal(EXIT_RECORDING_FAILED, "mode13: the recording failed: ffmpeg stopped reading");
}

static size_t queued(const out_queue &q) { return q.bytes.size() - q.head; }

// Writes what the pipe takes now; false if the encoder is gone.
static bool flush_some(out_queue &q) {
  while (queued(q) > 0) {
    ssize_t w = write(q.fd, q.bytes.data() + q.head, queued(q));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) break;
    if (w <= 0) return false;
    q.head += size_t(w);
  }
  if (q.head == q.bytes.size()) {
    q.bytes.clear();
    q.head = 0;
  }
  return true;
}

// Keeps both pipes flowing until the video queue holds at most a second of frames: the show waits for the
// encoder only when it is that far behind. The encoder reads audio in blocks of several frames' length
// and waits for a full block before it takes more video, so the video must be able to run that far ahead.
static void pump(void) {
  const size_t frame_bytes = VGA_PIXELS * 3 * size_t(cfg.fps + 1);
  for (;;) {
    if (!flush_some(video_queue) || !flush_some(audio_queue)) encoder_failed();
    if (queued(video_queue) <= frame_bytes) return;
    pollfd p[2] = {{video_queue.fd, POLLOUT, 0}, {audio_queue.fd, short(queued(audio_queue) ? POLLOUT : 0), 0}};
    if (poll(p, 2, -1) < 0 && errno != EINTR) encoder_failed();
    if ((p[0].revents | p[1].revents) & (POLLERR | POLLNVAL)) encoder_failed();
  }
}

static void enqueue(out_queue &q, const void *data, size_t n) {
  const uint8_t *b = static_cast<const uint8_t *>(data);
  q.bytes.insert(q.bytes.end(), b, b + n);
}

static void write_audio(int64_t until_sample) {
  static float buffer[2 * 4096];
  while (samples_written < until_sample) {
    int n = int(until_sample - samples_written > 4096 ? 4096 : until_sample - samples_written);
    int got = audio_source ? audio_source(buffer, n) : 0;
    if (got < n) std::memset(buffer + 2 * got, 0, sizeof(float) * 2 * size_t(n - got));
    if (audio_pipe >= 0) enqueue(audio_queue, buffer, sizeof(float) * 2 * size_t(n));
    if (wav) wav_write(wav, buffer, size_t(n));
    samples_written += n;
  }
}

static void write_video_frame(void) {
  static uint8_t rgb[VGA_PIXELS * 3];
  uint8_t colour[256][3];
  for (int i = 0; i < 256; i++)
    for (int c = 0; c < 3; c++) colour[i][c] = dac_to_8bit(vga_dac[3 * i + c]);
  for (int i = 0; i < VGA_PIXELS; i++) std::memcpy(rgb + 3 * i, colour[vga_memory[i]], 3);
  enqueue(video_queue, rgb, sizeof rgb);
  pump();
  frames_written++;
}

void record_advance(double show_ms) {
  if (!active) return;
  // A little slack absorbs the rounding of show times that are sums of 1000/fps.
  double frames_due = std::floor(show_ms * cfg.fps / 1000.0 + 1e-6);
  if (cfg.video_path) {
    while (double(frames_written) < frames_due) {
      write_audio(int64_t(std::floor(double(frames_written + 1) * AUDIO_RATE / cfg.fps + 1e-6)));
      write_video_frame();
    }
    progress_update(frames_written);
  } else {
    write_audio(int64_t(std::floor(show_ms * AUDIO_RATE / 1000.0 + 1e-6)));
  }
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
    pollfd p[2] = {{video_pipe, POLLOUT, 0}, {audio_pipe, POLLOUT, 0}};
    if ((video_pipe >= 0 || audio_pipe >= 0) && poll(p, 2, -1) < 0 && errno != EINTR) ok = false;
  }
  return ok;
}

static bool finish_encoder(bool keep) {
  bool drained = keep && video_pipe >= 0 ? drain() : true;
  if (video_pipe >= 0) close(video_pipe);
  if (audio_pipe >= 0) close(audio_pipe);
  video_pipe = audio_pipe = -1;
  if (encoder < 0) return true;
  if (!keep) kill(encoder, SIGKILL);
  int status = 0;
  while (waitpid(encoder, &status, 0) < 0 && errno == EINTR) {
  }
  encoder = -1;
  return drained && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int record_close(int exit_status) {
  bool keep = exit_status == 0 || exit_status == 1;
  progress_end(active && keep, frames_written);
  active = false;
  bool encoded = finish_encoder(keep);
  if (cfg.video_path) {
    if (keep && !encoded) std::fputs("mode13: the recording failed: ffmpeg reported an error\n", stderr);
    if (keep && encoded && keep_pending(&video_file)) {
    } else {
      drop_pending(&video_file);
      if (keep) exit_status = EXIT_RECORDING_FAILED;
    }
  }
  if (wav) {
    bool ok = wav_finish(wav, samples_written);
    wav = nullptr;
    if (keep && ok && keep_pending(&wav_file)) {
    } else {
      drop_pending(&wav_file);
      if (keep) exit_status = EXIT_RECORDING_FAILED;
    }
  }
  return exit_status;
}
