// Where the show's five data files are found when the command line does not say.
#pragma once
#include <string>

// The files the show reads from its data folder (src/show), the module first. Here, not in data_places.cpp,
// for the outputs' checks too, which the web build has without the rest of this file.
inline constexpr const char *const DATA_FILE_NAMES[] = {"piisi.s3m", "pressent.tga", "untitled.tga", "nut.tga",
                                                        "griits.tga"};

// The folder to read the data files from: dir when given; else the first of these that holds all five:
// the current folder (the original's way), data/ beside the executable (a build tree), ../share/mode13/
// beside it (an install under any prefix, or a package unpacked anywhere). When none holds them all, the
// first that holds the module; when none holds even that, the current folder ("" for it), so that the
// sound kit says what is missing as it always did.
std::string find_data_folder(const char *dir, const std::string &executable);
// One line on standard error, before the sound kit's own, when the module is not where the show will look
// for it (folder, as find_data_folder chose it): what is wrong with --data dir, or every place tried.
// Nothing when the module is there, whatever it is: the kit says what is wrong with it.
void say_where_the_module_is_not(const char *dir, const std::string &executable, const std::string &folder);
