#include "record/recording.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clock.h"
#include "host_os.h"
#include "player/parts.h"
#include "record/chapters.h"
#include "record/encoder.h"
#include "record/ffmpeg_args.h"
#include "record/outputs.h"
#include "record/pending.h"
#include "record/progress.h"
#include "record/wav.h"
#include "record/yuv.h"
#include "sound.h"
#include "sys.h"
#include "vga.h"

constexpr int AUDIO_RATE = SOUND_MIXING_RATE, EXIT_RECORDING_FAILED = EXIT_OUTPUT_FAILED;

static bool opened;  // record_open was called: the way out has something to end
static bool active;
static record_settings cfg;
static int (*audio_source)(float *, int);

static pending_file video_file, wav_file;
// An .mp4's frames are scaled and made YUV here, each frame once: a frame that is the one before (the
// picture holds) is sent again as it was made.
static bool scaled;
static yuv_plan plan;
static std::vector<uint8_t> video_bytes;
static uint8_t made_pixels[VGA_PIXELS], made_dac[VGA_DAC_BYTES];
static bool made_any;
static FILE *wav;
static bool wav_streamed;     // to standard output ("-"), as it is made
static const char *wav_name;  // as a line names it
// Counted from the show's start. A recording from a later moment is the whole show's with what comes before
// that moment's frame made and dropped: the soundtrack rendered in the same blocks, so that every sample
// after it is the whole recording's, bit for bit (the kit's seek lands a few ms off on some modules).
static int64_t first_frame, first_sample, frames_written, samples_written;

static bool ends_with(const char *s, const char *suffix) {
  size_t n = std::strlen(s), m = std::strlen(suffix);
  return n >= m && std::strcmp(s + n - m, suffix) == 0;
}

// The frames of the recording itself, for its progress.
static int64_t frames_made(void) { return std::max<int64_t>(0, frames_written - first_frame); }

// The show time of the recording's first frame and first sample: its start, down to a whole frame.
static double record_start_ms(void) { return double(first_frame) * 1000.0 / cfg.fps; }

bool record_open(const record_settings *settings) {
  cfg = *settings;
  opened = true;
  // The slack as record_advance's: a start written as a frame's own time is that frame.
  first_frame = int64_t(std::floor(cfg.start_ms * cfg.fps / 1000.0 + 1e-6));
  first_sample = int64_t(std::floor(double(first_frame) * AUDIO_RATE / cfg.fps + 1e-6));
  frames_written = samples_written = 0;
  if (cfg.video_path) {
    bool mp4 = ends_with(cfg.video_path, ".mp4"), mkv = ends_with(cfg.video_path, ".mkv");
    if (!mp4 && !mkv) {
      std::fprintf(stderr, "mode13: --record makes .mkv or .mp4 files, not '%s' (see mode13 --help)\n", cfg.video_path);
      return false;
    }
    if (!make_pending(cfg.video_path, &video_file)) return false;
    scaled = mp4;
    made_any = false;
    if (mp4) plan = yuv_plan_for(cfg.width, cfg.height);
    video_bytes.resize(mp4 ? yuv_frame_bytes(plan) : size_t(VGA_PIXELS) * 4);
    // The video may run a second of frames ahead of the encoder, up to 32 MB (17 frames of an .mp4 at
    // 1280x960): it reads audio in blocks of several frames' length and waits for a full block before it
    // takes more video, and the audio, sent before each frame, is never held back.
    size_t video_ahead = video_bytes.size() * size_t(cfg.fps + 1);
    if (video_ahead > (size_t(32) << 20)) video_ahead = size_t(32) << 20;
    if (video_ahead < 2 * video_bytes.size()) video_ahead = 2 * video_bytes.size();
    std::string chapters = chapters_metadata(parts_at(cfg.show_fps), record_start_ms());
    if (!encoder_start(ffmpeg_arguments({mp4, cfg.fps, cfg.width, cfg.height}, video_file.temp_path), video_ahead,
                       chapters)) {
      drop_pending(&video_file);
      return false;
    }
  }
  if (cfg.wav_path) {
    wav_streamed = !std::strcmp(cfg.wav_path, "-");
    wav_name = wav_streamed ? "standard output" : cfg.wav_path;
    int err = 0;
    if (wav_streamed) {
      if (!(wav = wav_stream(STDOUT_FILENO))) err = errno;
    } else {
      err = pending_create(cfg.wav_path, &wav_file);
      if (!err && !(wav = wav_create(wav_file.temp_path.c_str()))) err = errno;
    }
    if (err) {
      std::fprintf(stderr, "mode13: cannot write %s: %s\n", wav_name, std::strerror(err));
      record_close(255);  // not a show that ended: nothing is kept
      return false;
    }
  }
  progress_start(int64_t(std::llround(cfg.expected_ms * cfg.fps / 1000.0)) - first_frame, cfg.fps);
  active = cfg.video_path || cfg.wav_path;
  clock_set_listener(record_advance);
  return true;
}

void record_set_audio(int (*render)(float *, int)) { audio_source = render; }

// A video that ffmpeg could not make is said with ffmpeg's own reason when it gave one.
[[noreturn]] static void encoder_failed(void) {
  progress_end(false, frames_made());
  encoder_finish(true);  // it has stopped: wait for it, and for what it said
  std::string why = encoder_complaint();
  if (!why.empty())
    sys_fatal(EXIT_RECORDING_FAILED, "mode13: cannot write %s: ffmpeg: %s", cfg.video_path, why.c_str());
  sys_fatal(EXIT_RECORDING_FAILED, "mode13: the recording failed: ffmpeg stopped reading");
}

static void write_audio(int64_t until_sample) {
  static float buffer[2 * 4096];
  while (samples_written < until_sample) {
    int n = int(until_sample - samples_written > 4096 ? 4096 : until_sample - samples_written);
    int got = audio_source ? audio_source(buffer, n) : 0;
    if (got < n) std::memset(buffer + 2 * got, 0, sizeof(float) * 2 * size_t(n - got));
    int dropped = int(std::clamp<int64_t>(first_sample - samples_written, 0, n));
    samples_written += n;
    if (dropped == n) continue;
    const float *kept = buffer + 2 * dropped;
    size_t count = size_t(n - dropped);
    encoder_send_audio(kept, sizeof(float) * 2 * count);
    if (wav && !wav_write(wav, kept, count)) {
      int err = errno;
      progress_end(false, frames_made());
      output_failed(wav_name, err);
    }
  }
}

static void make_video_frame(void) {
  if (made_any && !std::memcmp(made_pixels, vga_memory, VGA_PIXELS) && !std::memcmp(made_dac, vga_dac, VGA_DAC_BYTES))
    return;
  std::memcpy(made_pixels, vga_memory, VGA_PIXELS);
  std::memcpy(made_dac, vga_dac, VGA_DAC_BYTES);
  made_any = true;
  if (scaled) return yuv_frame(plan, vga_memory, vga_dac, video_bytes.data());
  // As the encoder takes it (blue, green, red, a byte unused), so that ffmpeg converts nothing: 0.83 times
  // the wall time of sending RGB, the same file.
  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a colour's bytes are blue, green, red, 0 in memory");
  uint32_t colour[256];
  for (int i = 0; i < 256; i++)
    colour[i] = uint32_t(dac_to_8bit(vga_dac[3 * i + 2])) | uint32_t(dac_to_8bit(vga_dac[3 * i + 1])) << 8 |
                uint32_t(dac_to_8bit(vga_dac[3 * i])) << 16;
  for (int i = 0; i < VGA_PIXELS; i++) std::memcpy(video_bytes.data() + 4 * i, &colour[vga_memory[i]], 4);
}

static void write_video_frame(void) {
  if (frames_written < first_frame) {
    frames_written++;
    return;
  }
  make_video_frame();
  if (!encoder_send_video(video_bytes.data(), video_bytes.size())) encoder_failed();
  frames_written++;
}

void record_advance(double show_ms) {
  if (!active) return;
  // The frames due are those whose time lies before show_ms: the screen has shown what it shows now since
  // the last advance, so each is made of it. A little slack absorbs the rounding of show times that are
  // sums of 1000/fps.
  double frames_due = std::ceil(show_ms * cfg.fps / 1000.0 - 1e-6);
  if (cfg.video_path) {
    while (double(frames_written) < frames_due) {
      write_audio(int64_t(std::floor(double(frames_written + 1) * AUDIO_RATE / cfg.fps + 1e-6)));
      write_video_frame();
    }
    progress_update(frames_made());
  } else {
    write_audio(int64_t(std::floor(show_ms * AUDIO_RATE / 1000.0 + 1e-6)));
  }
}

int record_close(int exit_status) {
  if (!opened) return exit_status;
  opened = false;
  bool keep = exit_status == 0 || exit_status == 1;
  progress_end(active && keep, frames_made());
  active = false;
  bool encoded = encoder_finish(keep);
  if (cfg.video_path) {
    if (keep && !encoded) {
      std::string why = encoder_complaint();
      if (why.empty())
        std::fputs("mode13: the recording failed: ffmpeg reported an error\n", stderr);
      else
        std::fprintf(stderr, "mode13: cannot write %s: ffmpeg: %s\n", cfg.video_path, why.c_str());
    }
    if (!(keep && encoded && keep_pending(&video_file))) {
      drop_pending(&video_file);
      if (keep) exit_status = EXIT_RECORDING_FAILED;
    }
  }
  if (cfg.wav_path && wav_streamed) {
    // What went out is out: a stream that cannot be completed is only ended, without waiting on its reader.
    if (!keep && wav) os_drop_unwritten(wav);
    bool ok = !wav || wav_end_stream(wav);
    wav = nullptr;
    if (keep && !ok) {
      std::fprintf(stderr, "mode13: cannot write %s: %s\n", wav_name, std::strerror(errno));
      exit_status = EXIT_RECORDING_FAILED;
    }
  } else if (cfg.wav_path) {
    bool ok = !wav || wav_finish(wav, samples_written - std::min(samples_written, first_sample));
    if (keep && !ok) std::fprintf(stderr, "mode13: cannot write %s: %s\n", cfg.wav_path, std::strerror(errno));
    wav = nullptr;
    if (!(keep && ok && keep_pending(&wav_file))) {
      drop_pending(&wav_file);
      if (keep) exit_status = EXIT_RECORDING_FAILED;
    }
  }
  // A script asks whether its file is there: a complete recording is a success, whatever the show said.
  return keep && exit_status != EXIT_RECORDING_FAILED ? 0 : exit_status;
}
