// What differs by platform, each in one file of its own (platform_native.cpp, web/platform_web.cpp): where
// the data files are, the sound card, the display for --display, and how the show is given its thread.
#pragma once
#include <string>

#include "options/options.h"
#include "sound_device.h"
#include "vid.h"

// The folder to read the data files from: dir when given, else where this platform keeps them.
std::string platform_data_folder(const char *dir);
// One line on standard error, before the sound kit's own, when the module is not in folder (as
// platform_data_folder chose it): what is wrong with --data dir, or every place tried. Nothing when it is.
void platform_say_where_the_module_is_not(const char *dir, const std::string &folder);
// The sound card a show played live is heard on (the silent device is the fallback).
const sound_device *platform_sound_card(void);
// The display for --display kind.
const vid_driver *platform_display(display_kind kind);
// True for a display that shows nothing (none, unseen): its show need wake only for the signals.
bool platform_display_is_unseen(const vid_driver *display);
// Runs run() and ends the program with its status, on the thread the display wants the show on.
[[noreturn]] void platform_run_show(const vid_driver *display, int (*run)(void));
