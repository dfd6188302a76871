#include "data_places.h"

#include <filesystem>

#include "host_os.h"

// The show reads its soundtrack first, so a folder that holds the module is taken as the show's folder.
static const char MODULE_NAME[] = "piisi.s3m";

// Anything under the module's name counts, even a file that cannot be read: the kit then says why.
static bool holds_module(const std::filesystem::path &folder) {
  return os_kind_of((folder / MODULE_NAME).string().c_str()) != OS_NOTHING;
}

std::string find_data_folder(const char *dir, const std::string &executable) {
  if (dir) return dir;
  if (holds_module(".")) return "";
  if (!executable.empty()) {
    std::filesystem::path beside = std::filesystem::path(executable).parent_path();
    for (const std::filesystem::path &folder : os_data_folders(beside))
      if (holds_module(folder)) return folder.string();
  }
  return "";
}

std::string own_executable(void) { return os_own_executable(); }
