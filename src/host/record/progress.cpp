/*
 * Redraws one line on stderr from the frame count and the real clock; progress_start comes first,
 * as the drawing divides by its rate.
 */
#include "record/progress.h"


#include <cstdio>

#include "clock.h"
#include "host_os.h"

static int64_t frames_expected;
static double frames_per_second;
// So far back that the first update draws even with the clock near 0.
static double last_progress_ms = -1e9;
static bool progress_shown;

void progress_start(int64_t expected_frames, double fps) {
  frames_expected = expected_frames;
  frames_per_second = fps;
}

static void show_progress(int64_t frames_written, bool final) {
  double now = clock_real_ms();
  if (!final && now - last_progress_ms < 100) return;
  last_progress_ms = now;
  // A show that outruns its estimate raises the total, so the bar stays within its 30 cells and
  // the time left at 0.
  int64_t total = frames_expected > frames_written ? frames_expected : frames_written;
  double done = total > 0 ? double(frames_written) / double(total) : 1.0;
  // 600 of 1200 frames at 60 fps, 5 s on the clock: 10 s shown, speed 2.0, 5 s left.
  double show_s = double(frames_written) / frames_per_second, real_s = now / 1000.0;
  double speed = real_s > 0 ? show_s / real_s : 0.0;
  double left = speed > 0 ? (double(total - frames_written) / frames_per_second) / speed : 0.0;
  char bar[31];
  int filled = int(done * 30);
  for (int i = 0; i < 30; i++) bar[i] = i < filled ? '#' : '.';
  bar[30] = '\0';
  std::fprintf(stderr, "\rmode13: recording [%s] %lld/%lld frames  %.1fx real time  %d:%02d left ", bar,
               (long long)frames_written, (long long)total, speed, int(left) / 60, int(left) % 60);
  progress_shown = true;
}

void progress_update(int64_t frames) {
  if (os_is_terminal(stderr)) show_progress(frames, false);
}

void progress_end(bool complete, int64_t frames) {
  if (complete && progress_shown) show_progress(frames, true);
  if (progress_shown) std::fputs("\n", stderr);
  // A second call then prints nothing.
  progress_shown = false;
}
