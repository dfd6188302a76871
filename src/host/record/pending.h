// A file written under a temporary name beside its final one, renamed only once it is complete, so that a
// recording that fails or is cut short never leaves a half-made file under the name asked for.
#pragma once
#include <string>

struct pending_file {
  std::string final_path, temp_path;
};

// Makes an empty temporary file in the folder of path, with the permissions of the file it will replace, or
// those of any new file if there is none; 0, or the errno if it cannot.
int pending_create(const char *path, pending_file *out);
// Gives the temporary file its final name; 0, or the errno (SYS_ENOTREG if the final name has become
// something other than a regular file) with the temporary file removed.
int pending_commit(pending_file *f);
// Removes the temporary file, if there is one.
void drop_pending(pending_file *f);

// As pending_create and pending_commit, with one line on stderr if they fail.
bool make_pending(const char *path, pending_file *out);
bool keep_pending(pending_file *f);
