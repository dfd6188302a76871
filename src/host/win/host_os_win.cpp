// The host's system calls on Windows: see host_os.h. Names are taken as the C library takes them (the
// program asks for UTF-8 as its code page in its manifest, mode13.rc).
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

#include "host_os.h"
#include "monotonic.h"

// The standard streams in binary mode from before main: the trace on standard output, --help and every
// line on standard error end in LF, as on Linux (a console shows them alike).
static const bool streams_binary = [] {
  for (FILE *f : {stdin, stdout, stderr}) _setmode(_fileno(f), _O_BINARY);
  return true;
}();

std::string os_own_executable(void) {
  std::string path(MAX_PATH, '\0');
  for (;;) {
    DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// The zip holds the program and its data files in one folder.
std::vector<std::filesystem::path> os_data_folders(const std::filesystem::path &program_folder) {
  return {program_folder, program_folder / "data"};
}

bool os_is_terminal(FILE *stream) {
  DWORD mode;
  return GetConsoleMode(HANDLE(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

bool os_window_system_reachable(void) { return true; }

size_t os_read_typed(char *bytes, size_t n) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode, count = 0;
  if (!input || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return 0;
  size_t got = 0;
  while (got < n && GetNumberOfConsoleInputEvents(input, &count) && count > 0) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputA(input, &record, 1, &read) || read != 1) break;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown && record.Event.KeyEvent.uChar.AsciiChar)
      bytes[got++] = record.Event.KeyEvent.uChar.AsciiChar;
  }
  return got;
}

void os_discard_typed_input(void) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (input && input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode)) FlushConsoleInputBuffer(input);
}

static int errno_of(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return EEXIST;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    default:
      return EIO;
  }
}

os_kind os_kind_of(const char *path) {
  DWORD a = GetFileAttributesA(path);
  if (a == INVALID_FILE_ATTRIBUTES) {
    errno = errno_of(GetLastError());
    return OS_NOTHING;
  }
  if (a & FILE_ATTRIBUTE_REPARSE_POINT) return OS_LINK;
  if (a & FILE_ATTRIBUTE_DIRECTORY) return OS_FOLDER;
  if (a & FILE_ATTRIBUTE_DEVICE) return OS_OTHER;
  return OS_REGULAR;
}

int os_make_folder(const char *path) {
  if (CreateDirectoryA(path, nullptr)) return 0;
  DWORD e = GetLastError();
  return e == ERROR_ALREADY_EXISTS ? 0 : errno_of(e);
}

static os_file_id id_of_handle(HANDLE h) {
  os_file_id id;
  BY_HANDLE_FILE_INFORMATION info;
  if (h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(h, &info)) return id;
  id.known = true;
  id.regular = GetFileType(h) == FILE_TYPE_DISK && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  id.volume = info.dwVolumeSerialNumber;
  id.file = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return id;
}

os_file_id os_identify(const char *path) {
  // Backup semantics: a folder opens too.
  HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    errno = errno_of(GetLastError());
    return {};
  }
  os_file_id id = id_of_handle(h);
  CloseHandle(h);
  return id;
}

os_file_id os_identify_stream(FILE *stream) { return id_of_handle(HANDLE(_get_osfhandle(_fileno(stream)))); }

// A stream on a descriptor of our own (not -1), or null with _fdopen's errno and the descriptor closed.
static FILE *stream_or_close(int fd, const char *mode) {
  FILE *f = _fdopen(fd, mode);
  if (!f) {
    int err = errno;
    _close(fd);
    errno = err;
  }
  return f;
}

FILE *os_stream_on(int fd) {
  int own = _dup(fd);
  return own >= 0 ? stream_or_close(own, "wb") : nullptr;
}

// The C library's buffer made empty, as glibc's __fpurge does.
void os_drop_unwritten(FILE *stream) {
  stream->_ptr = stream->_base;
  stream->_cnt = 0;
}

// N: not inherited by a child process.
FILE *os_open_output(const char *path) { return std::fopen(path, "wbN"); }

// Windows has no FIFO to wait for.
FILE *os_open_unemptied(const char *path) {
  int fd = _open(path, _O_WRONLY | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
  return fd >= 0 ? stream_or_close(fd, "wb") : nullptr;
}

int os_empty(FILE *stream) { return _chsize(_fileno(stream), 0) == 0 ? 0 : -1; }

int os_make_temp_beside(const char *path, std::string *temp) {
  std::string p = path;
  size_t slash = p.find_last_of("/\\");
  std::string folder = slash == std::string::npos ? "" : p.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
  static unsigned serial;
  for (int attempt = 0; attempt < 100; attempt++) {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%lx.%x.tmp", GetCurrentProcessId(),
                  unsigned(GetTickCount() ^ (++serial * 2654435761u)));
    std::string name = folder + "." + base + suffix;
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      *temp = name;
      return 0;
    }
    DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return errno_of(e);
  }
  return EEXIST;
}

int os_replace(const char *from, const char *to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : errno_of(GetLastError());
}

void os_remove(const char *path) { DeleteFileA(path); }

// Windows has no signal for a file's size limit.
void os_outputs_prepare(void) {}

// SDL2.dll from the program's own folder alone, never from the current one or the PATH.
void *os_library_open(const char *name, std::string *why) {
  std::filesystem::path beside = std::filesystem::path(os_own_executable()).parent_path() / name;
  HMODULE library = LoadLibraryExW(beside.wstring().c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!library && why) {
    DWORD e = GetLastError();
    *why = e == ERROR_MOD_NOT_FOUND ? std::string(name) + " is not beside mode13.exe"
                                    : "cannot load " + beside.string() + " (error " + std::to_string(e) + ")";
  }
  return reinterpret_cast<void *>(library);
}

void *os_library_symbol(void *library, const char *name) {
  return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// What SDL and the graphics drivers say on Windows goes to a debugger, not to standard error.
void os_mute_stderr(void) {}
void os_unmute_stderr(void) {}

// winpthreads' timed waits are on the system's wall clock whatever the attribute says.
void os_cond_init(pthread_cond_t *cond) { pthread_cond_init(cond, nullptr); }

// One wake-up, an event that resets itself once waited for; there is no window system's connection to
// wait on beside it.
static HANDLE wake_event;

int os_wake_open(void) {
  if (!wake_event) wake_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  return wake_event ? 0 : -1;
}

void os_wake_set(int) { SetEvent(wake_event); }

void os_wait_wake_or(int wake, int, int timeout_ms) {
  if (wake >= 0)
    WaitForSingleObject(wake_event, DWORD(timeout_ms));
  else
    Sleep(DWORD(timeout_ms));
}
