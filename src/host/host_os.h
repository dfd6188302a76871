// What the host asks of the operating system, by names of ours: host_os.cpp on POSIX systems,
// win/host_os_win.cpp on Windows. (The machine's own needs are in its per-platform files: monotonic,
// sys_signals, sys_data, keyboard; the recording's ffmpeg child in rec_encoder.)
#pragma once
#include <pthread.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#define OS_DATA_PLACES_HELP "the current folder, the program's own\n" \
                            "                  folder, data\\ beside the program"
#define OS_SDL_LIBRARY "SDL2.dll"
#else
#define OS_DATA_PLACES_HELP "the current folder, data/ beside the program,\n" \
                            "                  ../share/mode13/ beside the program"
#define OS_SDL_LIBRARY "libSDL2-2.0.so.0"
#endif

// The program's own file, or "" when it cannot be known.
std::string os_own_executable(void);
// Where the data files may be beside the program, in the order they are looked at (after the current
// folder); program_folder is the one that holds the program.
std::vector<std::filesystem::path> os_data_folders(const std::filesystem::path &program_folder);

// True when the stream is a terminal (a console on Windows).
bool os_is_terminal(FILE *stream);
// True where a window can be asked for: an X server, a Wayland compositor or a video driver named in the
// environment; always on Windows.
bool os_window_system_reachable(void);
// What has been typed at the terminal (the console) on standard input and not yet read, up to n bytes,
// without waiting: a console's keys as a terminal sends them (Up as Escape [ A). 0 when nothing is there.
size_t os_read_typed(char *bytes, size_t n);
// What keys were typed ahead at a terminal on standard input, and not read, are dropped (never left to
// the shell); not from the background, where they are the shell's.
void os_discard_typed_input(void);

// What a name is, without following a last symbolic link; errno says why for OS_NOTHING.
enum os_kind { OS_NOTHING, OS_REGULAR, OS_FOLDER, OS_LINK, OS_OTHER };
os_kind os_kind_of(const char *path);
// Makes a folder (not its parents); 0 when it was made or a name of it is there already, else the errno.
int os_make_folder(const char *path);

// Which file a name is, whatever its spelling, on its volume: known is false when it cannot be found out.
struct os_file_id {
  bool known = false;
  bool regular = false;
  unsigned long long volume = 0, file = 0;
};
os_file_id os_identify(const char *path);
os_file_id os_identify_stream(FILE *stream);

// A stream of its own for writing on a descriptor (standard output): closing it leaves the descriptor open.
FILE *os_stream_on(int fd);
// What a stream holds unwritten is dropped (its reader is gone): nothing is left for the way out to flush.
void os_drop_unwritten(FILE *stream);
// An output file opened for writing, in binary mode, never inherited by a child (ffmpeg).
FILE *os_open_output(const char *path);
// An output file opened for writing without emptying it, so that a run that fails before its first line
// leaves an earlier file as it was; a FIFO is waited on until it has a reader, as long as no signal ends the
// show. Null with errno set if it cannot be. os_empty then empties it (0, or -1 with errno).
FILE *os_open_unemptied(const char *path);
int os_empty(FILE *stream);
// A new empty file in the folder of path, named after it, for what is written there before it takes the
// final name; its name in *temp. It gets the permissions of the file it will replace, else a new file's.
// Returns 0 or the errno.
int os_make_temp_beside(const char *path, std::string *temp);
// Puts from in place of to (replacing a file there) in one step; 0 or the errno.
int os_replace(const char *from, const char *to);
// Removes a file; nothing when it is not there.
void os_remove(const char *path);
// Where a failed write to a pipe that nobody reads ends the show: 128 + SIGPIPE, on Windows as well.
enum { OS_STATUS_BROKEN_PIPE = 141 };
// A file past the size limit fails its write (EFBIG) instead of ending the process (SIGXFSZ).
void os_outputs_prepare(void);

// A library loaded for good (null and the reason in *why when it cannot be), and a function of it.
void *os_library_open(const char *name, std::string *why);
void *os_library_symbol(void *library, const char *name);

// Standard error sent nowhere while libraries that print their own chatter start; back as it was.
void os_mute_stderr(void);
void os_unmute_stderr(void);

// A condition variable whose timed waits are on the monotonic clock (monotonic_ms).
void os_cond_init(pthread_cond_t *cond);

// A wake-up that one thread sets and another waits on together with a connection's descriptor (-1 for none;
// os_wake_open gives -1 where it cannot make one, and the wait is then the timeout's alone).
int os_wake_open(void);
void os_wake_set(int wake);
// Waits up to timeout_ms for the wake (which is then taken) or for fd to be readable.
void os_wait_wake_or(int wake, int fd, int timeout_ms);
