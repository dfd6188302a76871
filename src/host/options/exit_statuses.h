// The statuses mode13 ends with, and when: the one table that --help prints and that the README and the
// manual page are held to by a test.
#pragma once

struct exit_status_line {
  const char *statuses;  // "1", or several that share a meaning: "129, 130, 141, 143"
  const char *when;      // one or more lines, "\n" between them
};

extern const exit_status_line exit_status_table[];
extern const int exit_status_lines;
