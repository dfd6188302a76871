// The show's table of contents: its four pictures and six scenes in their running order, each with the
// show time it begins at, and the moments a viewer names (seconds, M:SS.s or a part).
#pragma once

enum { PART_COUNT = 10 };

struct show_part {
  const char *name;  // a scene's as it names its frames; a picture's file name without ".tga"
  double start_ms;   // on the show's own schedule, as a headless run's trace stamps the part's first frame
};

// The parts when scene frames come fps a second (the pictures' holds are the same at every pace).
struct show_parts {
  show_part part[PART_COUNT];
  double end_ms;  // the show's length
};
show_parts parts_at(double fps);

// The part on the screen at show time ms: the last one that began at or before it (0 before the first).
int part_at(const show_parts &parts, double ms);
// The part of that name, or -1.
int part_named(const show_parts &parts, const char *name);

// Show time as a player says it, to the tenth of a second: "0:15.1" (at least size 16).
void show_time_text(double ms, char *text, int size);

// A moment of the show as a viewer writes it: seconds ("12.5"), minutes and seconds ("0:03.5") or a part's
// name ("rotozoom", its start).
enum when_result { WHEN_OK, WHEN_BAD, WHEN_PAST_END };
// WHEN_OK with *ms set for a moment before the end; WHEN_PAST_END for a time at or past it; WHEN_BAD for
// anything else (a sign, an exponent, spaces, seconds of 60 or more, a name of no part).
when_result parse_when(const char *text, const show_parts &parts, double *ms);
