#include "data_places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

// The show reads its soundtrack first, so a folder that holds the module is taken as the show's folder.
static const char MODULE_NAME[] = "piisi.s3m";

// Anything under the module's name counts, even a file that cannot be read: the kit then says why.
static bool holds_module(const std::filesystem::path &folder) {
  struct stat st;
  return lstat((folder / MODULE_NAME).c_str(), &st) == 0;
}

std::string find_data_folder(const char *dir, const std::string &executable) {
  if (dir) return dir;
  if (holds_module(".")) return "";
  if (!executable.empty()) {
    std::filesystem::path beside = std::filesystem::path(executable).parent_path();
    for (const std::filesystem::path &folder : {beside / "data", beside.parent_path() / "share" / "mode13"})
      if (holds_module(folder)) return folder.string();
  }
  return "";
}

std::string own_executable(void) {
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || size_t(n) >= path.size()) return "";
  path.resize(size_t(n));
  return path;
}
