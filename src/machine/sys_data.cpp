#include <string>

#include "sys.h"

static std::string data_folder;

void sys_set_data_folder(const char *folder) { data_folder = folder ? folder : ""; }

FILE *sys_open_data(const char *name, const char *mode) {
  if (data_folder.empty()) return std::fopen(name, mode);
  return std::fopen((data_folder + "/" + name).c_str(), mode);
}
