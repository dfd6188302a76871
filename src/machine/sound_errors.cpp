// The sound kit's error texts and its error report.
#include <cstdio>

#include "sound.h"
#include "sys.h"

// Turns a kit error code into a line of text and ends the program with it. The code is the index
// into this table, so an entry keeps its place: the loader's codes in sound.h and the fallback to
// entry 1 both count on it. The report closes the kit, builds the line and hands it to the
// handler, which leaves through sys_fatal. With too few texts the last entries would be null
// pointers; one too many does not compile.
const char *const sound_error_text[SOUND_ERROR_COUNT] = {
    "OK",                                   // 0
    "Undefined error",                      // 1
    "Out of memory",                        // 2
    "Heap corrupted",                       // 3
    "Invalid memory block",                 // 4
    "Out of EMS memory",                    // 5
    "EMS memory heap corrupted",            // 6
    "Invalid EMS memory block",             // 7
    "Expanded Memory Manager failure",      // 8
    "Out of soundcard memory",              // 9
    "Soundcard memory heap corrupted",      // 10
    "Invalid soundcard memory block",       // 11
    "Out of sample handles",                // 12
    "Unable to open file",                  // 13
    "Unable to read file",                  // 14
    "Invalid module file",                  // 15
    "Invalid instrument in module",         // 16
    "Invalid pattern data in module",       // 17
    "Invalid channel number",               // 18
    "Invalid sample handle",                // 19
    "Sound Device channels not open",       // 20
    "Sound Device hardware failure",        // 21
    "Invalid function arguments",           // 22
    "File does not exist",                  // 23
    "Invalid file handle",                  // 24
    "Access denied",                        // 25
    "File exists",                          // 26
    "Too many open files",                  // 27
    "Disk full",                            // 28
    "Unexpected end of file",               // 29
    "Invalid path",                         // 30
    "Unable to write file",                 // 31
    "Unable to lock Virtual DMA buffer",    // 32
    "Unable to use Virtual DMA Services",   // 33
    "Invalid Virtual DMA Service version",  // 34
    "DPMI failure",                         // 35
    "Invalid segment descriptor",           // 36
    "Out of system resources",              // 37
    "Invalid device used",                  // 38
    "Unsupported function used",            // 39
    "Device is not available",              // 40
    "Device is busy",                       // 41
    "Unsupported output mode used",         // 42
    "Unable to lock memory",                // 43
};

// If the device fails to close, sound_close reports that failure itself and does not return, so
// the text for this code is then never written.
void report_sound_error(int code) {
  // Silence first: the music has stopped and the device is closed before anything is written.
  sound_close();
  char line[128];
  // Code 21 gives "MIDAS Error: Sound Device hardware failure"; -1 or 44 lies outside the table
  // and gives entry 1, "Undefined error".
  std::snprintf(line, sizeof line, "MIDAS Error: %s",
                sound_error_text[code >= 0 && code < SOUND_ERROR_COUNT ? code : 1]);
  // The exit steps run from here call sound_close again, which returns at once because its
  // defaults_set flag is already cleared.
  sound_error_handler(line);
}

// The line goes in as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void sound_error_handler(const char *line) { sys_fatal(255, "%s", line); }
