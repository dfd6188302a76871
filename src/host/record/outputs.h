// What the show writes besides the screen and the sound: the trace, the frames, the recordings. What they
// have in common: the checks before any is opened, and how one that fails ends the show.
#pragma once
#include <cstdio>
#include <string>

struct host_options;

// The status of a show whose output failed while it was being written.
enum { EXIT_OUTPUT_FAILED = 3 };
// The status of a recording, WAV or frames made whole of a show whose data was broken (a picture missing,
// empty, cut short or not of its form): complete, but not what the data should have given.
enum { EXIT_DATA_BROKEN = 4 };

// For outputs made to stand for the show (a recording, a WAV, frames): from now on outputs_data_status
// turns a success into EXIT_DATA_BROKEN once the show's data was found broken.
void outputs_fail_on_broken_data(void);
// For the way out, after the outputs' own last steps: the status to end with, given the one so far.
int outputs_data_status(int status);

// Refuses, before anything is opened, what the outputs would destroy: a recording or WAV name that is
// something other than a regular file (its final rename would replace it), and outputs that are the same
// file as each other or as a data file in data_folder ("" for the current one), however they are spelled.
// False, with one line on stderr.
bool outputs_check(const host_options &opt, const std::string &data_folder);

// Ends the show because output name could not be written: one line naming it and the reason (an errno, or
// SYS_ENOTREG), status 3. A write that an ending signal interrupted (EINTR) ends it with that signal's status.
[[noreturn]] void output_failed(const char *name, int err);
