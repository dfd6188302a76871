#include "player/parts.h"

#include <cstdio>
#include <cstring>

#include "show/show.h"

namespace {

// The running order as the show's entry routine has it: what each part takes before the next begins, a
// picture its hold (the second one the pause after it too), a scene its frames.
struct part_length {
  const char *name;
  int hold_ms, frames;
};
constexpr part_length ORDER[PART_COUNT] = {
    {"pressent", PICTURE_HOLD_MS, 0},       {"grey_tunnel", 0, GREY_TUNNEL_FRAMES},
    {"wave_plaid", 0, WAVE_PLAID_FRAMES},   {"untitled", PICTURE_HOLD_MS + SHOW_EXTRA_PAUSE_MS, 0},
    {"flag_plasma", 0, FLAG_PLASMA_FRAMES}, {"warp_tunnel", 0, WARP_TUNNEL_FRAMES},
    {"wave_bands", 0, WAVE_BANDS_FRAMES},   {"nut", PICTURE_HOLD_MS, 0},
    {"rotozoom", 0, ROTOZOOM_FRAMES},       {"griits", PICTURE_HOLD_MS, 0},
};

// "12", or "12.5" where a fraction may follow: at most `most` digits, then digits after one point.
bool decimal(const char **p, double *value, int most, bool fraction_may_follow = true) {
  const char *start = *p;
  double v = 0;
  for (; **p >= '0' && **p <= '9'; ++*p) {
    if (*p - start >= most) return false;
    v = v * 10 + (**p - '0');
  }
  if (*p == start) return false;
  if (fraction_may_follow && **p == '.') {
    const char *first = ++*p;
    double scale = 1, fraction = 0;
    for (; **p >= '0' && **p <= '9' && *p - first < 9; ++*p) {
      fraction = fraction * 10 + (**p - '0');
      scale *= 10;
    }
    if (*p == first) return false;
    v += fraction / scale;
  }
  *value = v;
  return true;
}

}  // namespace

show_parts parts_at(double fps) {
  // Summed as the virtual clock sums them (whole milliseconds of waits, then frames of 1000/fps), so that a
  // part's start is its first frame's stamp in the trace to the last bit.
  const double frame_ms = 1000.0 / fps;
  show_parts parts{};
  long waited = 0, frames = 0;
  for (int i = 0; i < PART_COUNT; i++) {
    parts.part[i] = {ORDER[i].name, double(waited) + double(frames) * frame_ms};
    waited += ORDER[i].hold_ms;
    frames += ORDER[i].frames;
  }
  parts.end_ms = double(waited) + double(frames) * frame_ms;
  return parts;
}

int part_at(const show_parts &parts, double ms) {
  int i = 0;
  while (i + 1 < PART_COUNT && parts.part[i + 1].start_ms <= ms) i++;
  return i;
}

int part_named(const show_parts &parts, const char *name) {
  for (int i = 0; i < PART_COUNT; i++)
    if (!std::strcmp(parts.part[i].name, name)) return i;
  return -1;
}

void show_time_text(double ms, char *text, int size) {
  long tenths = ms > 0 ? long(ms / 100.0) : 0;  // down: the time shown is one that has begun
  std::snprintf(text, size_t(size), "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
}

when_result parse_when(const char *text, const show_parts &parts, double *ms) {
  int named = part_named(parts, text);
  if (named >= 0) {
    *ms = parts.part[named].start_ms;
    return WHEN_OK;
  }
  const char *p = text;
  double seconds = 0;
  if (std::strchr(text, ':')) {
    double minutes = 0, rest = 0;
    if (!decimal(&p, &minutes, 4, false) || *p++ != ':') return WHEN_BAD;
    if (!decimal(&p, &rest, 2) || rest >= 60) return WHEN_BAD;
    seconds = minutes * 60 + rest;
  } else if (!decimal(&p, &seconds, 9)) {
    return WHEN_BAD;
  }
  if (*p) return WHEN_BAD;
  double at = seconds * 1000.0;
  if (at >= parts.end_ms) return WHEN_PAST_END;
  *ms = at;
  return WHEN_OK;
}
