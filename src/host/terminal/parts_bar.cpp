#include "terminal/parts_bar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

std::vector<bar_cell> parts_bar(const show_parts &parts, double ms, int cols) {
  std::vector<bar_cell> cells;
  if (cols < 20) return cells;
  char now[16], end[16], time[40];
  show_time_text(ms, now, sizeof now);
  show_time_text(parts.end_ms, end, sizeof end);
  std::snprintf(time, sizeof time, " %s / %s ", now, end);
  for (const char *c = time; *c; c++) cells.push_back({std::string(1, *c), true, false, false});
  const int width = cols - int(cells.size());
  const int current = part_at(parts, ms);
  // A cell is a stretch of show time; each part begins at the cell its start falls in.
  auto cell_of = [&](double t) { return int(std::floor(t / parts.end_ms * width)); };
  const int played = std::min(width, cell_of(ms) + 1);
  for (int i = 0; i < PART_COUNT; i++) {
    int from = cell_of(parts.part[i].start_ms);
    int to = i + 1 < PART_COUNT ? cell_of(parts.part[i + 1].start_ms) : width;
    if (to <= from) continue;  // narrower than a cell: its neighbours take it
    const char *name = parts.part[i].name;
    int n = int(std::strlen(name));
    for (int x = from; x < to; x++) {
      // A line at its left edge, then its name as far as it goes, cut with an ellipsis.
      std::string glyph = x == from ? "\u2502" : " ";
      int at = x - from - 1;
      if (at >= 0 && at < n) glyph = (at == to - from - 2 && at < n - 1) ? "\u2026" : std::string(1, name[at]);
      cells.push_back({glyph, false, x < played, i == current});
    }
  }
  return cells;
}
