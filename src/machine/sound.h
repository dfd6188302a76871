// The sound kit: loads a Scream Tracker 3 module and plays it in the background until told to stop.
// Every operation is called from the show's thread; the mixing runs on the output device's own thread.
#pragma once
#include <cstddef>
#include <cstdint>

// A loaded module; what it holds is the kit's own.
struct sound_module;

enum { SOUND_MIXING_RATE = 44100, SOUND_ERROR_COUNT = 44 };

// Kit error codes the loader gives out (the code indexes sound_error_text).
enum {
  SOUND_OK = 0,
  SOUND_ERR_OUT_OF_MEMORY = 2,
  SOUND_ERR_FILE_OPEN = 13,
  SOUND_ERR_FILE_READ = 14,
  SOUND_ERR_INVALID_MODULE = 15,
  SOUND_ERR_DEVICE_HARDWARE = 21,
  SOUND_ERR_BAD_ARGUMENTS = 22,
  SOUND_ERR_FILE_NOT_FOUND = 23,
  SOUND_ERR_ACCESS_DENIED = 25,
  SOUND_ERR_TOO_MANY_FILES = 27,
  SOUND_ERR_END_OF_FILE = 29,
  SOUND_ERR_INVALID_PATH = 30,
};

// The kit's texts for its codes, 0..43.
extern const char *const sound_error_text[SOUND_ERROR_COUNT];

// First kit call: marks every stage as not started and takes the default settings.
void sound_set_defaults(void);
// Opens the selected output device (its fallback when it has none) and starts the player; reports its own failures.
void sound_init(void);
// Reads a module from the data folder; 0 and *out_handle set, or an error code with nothing kept and the file closed.
int sound_load_module(const char *name, int add_samples_to_device, void (*sample_callback)(void),
                      sound_module **out_handle);
// The loader's work once the file is read: the same checks, codes and handle, from size bytes in memory.
int sound_load_module_bytes(const uint8_t *bytes, size_t size, sound_module **out_handle);
// Plays the module from its first position, looping at its end, on the device's thread; reports its own failures.
void sound_play_module(sound_module *handle, int extra_channels);
// Silences the module and detaches it from the player; it stays loaded. Reports its own failures.
void sound_stop_module(sound_module *handle);
// Releases a stopped module; 0 also for a null handle, else the code of the first failing step.
int sound_free_module(sound_module *handle);
// Shuts down exactly the stages that are up, latest first; safe at any point, a second call does nothing.
void sound_close(void);
// While held, the device is stopped: the playing module keeps its place, and one played meanwhile waits;
// let go, the device goes on from there.
void sound_hold(bool held);
// While held: moves the playing module to show time show_ms, counting from where it stood at the show time
// the hold began (from its start, for one played during the hold), its loops included. Nothing otherwise.
void sound_follow_show(double show_ms);
// Shuts the kit down and frees every module it loaded, for a fresh start of the show; a hold stays.
void sound_reset(void);
// Closes the kit, then passes "MIDAS Error: <text>" to the error handler; never returns.
[[noreturn]] void report_sound_error(int code);
// The default error handler: back to text mode, the line and "\n" on standard error, exit status 255.
[[noreturn]] void sound_error_handler(const char *line);

// The loader's code for a failed open of the module file, from its errno.
int sound_open_error_code(int errno_value);
enum { SOUND_S3M_HEADER_BYTES = 96 };
// Checks the first bytes of a module file (size of them, up to the header's 96): 0, SOUND_ERR_END_OF_FILE
// for fewer, SOUND_ERR_INVALID_MODULE when it has no "SCRM" signature.
int sound_check_s3m_header(const uint8_t *bytes, size_t size);
// Checks that a module file's header and every part its header points to lie within its size bytes:
// 0, SOUND_ERR_END_OF_FILE, or SOUND_ERR_INVALID_MODULE when it has no "SCRM" signature.
int sound_check_s3m(const uint8_t *bytes, size_t size);
