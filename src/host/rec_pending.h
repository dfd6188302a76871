// A file written under a temporary name beside its final one, renamed only once it is complete, so that a
// recording that fails or is cut short never leaves a half-made file under the name asked for.
#pragma once
#include <string>

struct pending_file {
  std::string final_path, temp_path;
};

// Makes an empty temporary file in the folder of path; false, with one line on stderr, if it cannot.
bool make_pending(const char *path, pending_file *out);
// Gives the temporary file its final name; false, with one line on stderr and the file removed, if it cannot.
bool keep_pending(pending_file *f);
// Removes the temporary file, if there is one.
void drop_pending(pending_file *f);
