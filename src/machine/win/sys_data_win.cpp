// The show's data files on Windows: opened in binary mode, and only a regular file (a folder gives
// EISDIR, a device such as NUL or CON SYS_ENOTREG), as on POSIX systems.
#include <windows.h>
#include <io.h>

#include <cerrno>
#include <string>

#include "sys.h"

static std::string data_folder;

void sys_set_data_folder(const char *folder) { data_folder = folder ? folder : ""; }

FILE *sys_open_data(const char *name, const char *mode) {
  std::string path = data_folder.empty() ? name : data_folder + "/" + name;
  DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD e = GetLastError();
    errno = e == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
    return nullptr;
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    errno = EISDIR;
    return nullptr;
  }
  FILE *f = std::fopen(path.c_str(), mode);
  if (!f) return nullptr;
  // A device name (NUL, CON, COM1) opens as a character device, not a file.
  if (GetFileType(HANDLE(_get_osfhandle(_fileno(f)))) != FILE_TYPE_DISK) {
    std::fclose(f);
    errno = SYS_ENOTREG;
    return nullptr;
  }
  return f;
}
