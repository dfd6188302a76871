/*
 * Builds the chapter text in one pass over the parts, shifting times to the recording's start and
 * escaping the titles.
 */
#include "record/chapters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// The metadata file's own escapes: its special characters stand behind a backslash.
static std::string escaped(const char *text) {
  std::string out;
  for (const char *c = text; *c; c++) {
    // Unescaped, a newline in a name would end its title line early.
    if (*c == '=' || *c == ';' || *c == '#' || *c == '\\' || *c == '\n') out += '\\';
    out += *c;
  }
  return out;
}

std::string chapters_metadata(const show_parts &parts, double from_ms) {
  // With from_ms 5000, a part from 3000 to 9000 ms gets START=0 and END=4000000.
  auto us = [from_ms](double ms) { return std::llround(std::max(0.0, ms - from_ms) * 1000.0); };
  std::string text = ";FFMETADATA1\n";
  for (int i = 0; i < PART_COUNT; i++) {
    double end = i + 1 < PART_COUNT ? parts.part[i + 1].start_ms : parts.end_ms;
    // Equality counts as ended, since such a chapter would have no length.
    if (end <= from_ms) continue;
    char times[96];
    std::snprintf(times, sizeof times, "TIMEBASE=1/1000000\nSTART=%lld\nEND=%lld\n", us(parts.part[i].start_ms),
                  us(end));
    text += "[CHAPTER]\n";
    text += times;
    text += "title=" + escaped(parts.part[i].name) + "\n";
  }
  return text;
}
