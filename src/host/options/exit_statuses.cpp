/*
 * Holds the text of the exit statuses that --help prints, in the order it prints them.
 */
#include "options/exit_statuses.h"

// Rows that name signals give 128 plus the signal's number, so SIGINT (2) is 130.
const exit_status_line exit_status_table[] = {
    {"1", "after a complete show"},
    {"0",
     "Escape was waiting at the start, the viewer quit (Escape, q) or the\n"
     "window was closed; after a complete --record or --wav, and --benchmark"},
    {"2",
     "a bad command line, or an output that cannot be started or would\n"
     "destroy a file"},
    {"3", "an output could not be written (no half-made file is left)"},
    {"4",
     "a --record, --wav or --frames made whole of a show whose data was\n"
     "broken (a picture missing, empty, cut short or not of its form)"},
    {"255", "the sound kit failed (its line is on standard error)"},
    {"70", "a fault of the program: a table of its own was too small"},
    {"129, 130, 141, 143",
     "SIGHUP, SIGINT, SIGPIPE (the reader of --trace - went away) or\n"
     "SIGTERM"},
    {"131, 138, 140, 142", "SIGQUIT, SIGUSR1, SIGUSR2 or SIGALRM, as SIGTERM"},
};
// Counted here, where the array's size is known: the header declares it without one, and sizeof
// cannot measure that. A new row needs no second edit.
const int exit_status_lines = int(sizeof exit_status_table / sizeof exit_status_table[0]);
