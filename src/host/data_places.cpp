#include "data_places.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "host_os.h"

static constexpr const char *MODULE_NAME = DATA_FILE_NAMES[0];

// Anything under the name counts, even a file that cannot be read: the show then says what is wrong with it.
static bool holds(const std::filesystem::path &folder, const char *name) {
  return os_kind_of((folder / name).string().c_str()) != OS_NOTHING;
}

static bool holds_all(const std::filesystem::path &folder) {
  for (const char *name : DATA_FILE_NAMES)
    if (!holds(folder, name)) return false;
  return true;
}

// The program's own places, in the order they are tried after the current folder.
static std::vector<std::filesystem::path> own_places(const std::string &executable) {
  if (executable.empty()) return {};
  return os_data_folders(std::filesystem::path(executable).parent_path());
}

std::string find_data_folder(const char *dir, const std::string &executable) {
  if (dir) return dir;
  std::vector<std::filesystem::path> places = own_places(executable);
  places.insert(places.begin(), ".");
  // A stray module or a partial set in the current folder must not hide the program's own whole set; where
  // no place holds a whole set, the first that holds the module plays what it has.
  for (bool whole : {true, false})
    for (const std::filesystem::path &folder : places)
      if (whole ? holds_all(folder) : holds(folder, MODULE_NAME)) return folder == "." ? "" : folder.string();
  return "";
}

void say_where_the_module_is_not(const char *dir, const std::string &executable, const std::string &folder) {
  if (dir) {
    struct stat st;
    if (stat(dir, &st) != 0)
      std::fprintf(stderr, "mode13: --data %s: %s\n", dir, std::strerror(errno));
    else if (!S_ISDIR(st.st_mode))
      std::fprintf(stderr, "mode13: --data %s is not a folder\n", dir);
    else if (!holds(dir, MODULE_NAME)) {
      if (errno == ENOENT)
        std::fprintf(stderr, "mode13: no %s in %s\n", MODULE_NAME, dir);
      else
        std::fprintf(stderr, "mode13: cannot look for %s in %s: %s\n", MODULE_NAME, dir, std::strerror(errno));
    }
    return;
  }
  if (!folder.empty() || holds(".", MODULE_NAME)) return;
  std::error_code ec;
  std::string where = "the current folder (" + std::filesystem::current_path(ec).string() + ")";
  std::vector<std::filesystem::path> places = own_places(executable);
  for (size_t i = 0; i < places.size(); i++) where += (i + 1 < places.size() ? ", " : " or ") + places[i].string();
  std::fprintf(stderr, "mode13: no %s in %s (--data DIR names another folder)\n", MODULE_NAME, where.c_str());
}
