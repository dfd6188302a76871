// Where the show's five data files are found when the command line does not say.
#pragma once
#include <string>

// The folder to read the data files from, in this order: dir when given; the current folder when it holds
// the module (the original's way); data/ beside the executable (a build tree); ../share/mode13/ beside it
// (an install under any prefix, or a package unpacked anywhere). When none holds the module, the current
// folder ("" for it), so that the sound kit says what is missing as it always did.
std::string find_data_folder(const char *dir, const std::string &executable);

// This process's executable as the kernel resolved it; "" if that cannot be read.
std::string own_executable(void);
