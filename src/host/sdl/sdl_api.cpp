#define MODE13_SDL_LOADER
#include "sdl/sdl_api.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "host_os.h"

sdl_library sdl_lib;

// The library and every function, or none of it: a window and the sound may ask from their own threads.
bool sdl_load(const char **why) {
  static std::once_flag once;
  static bool loaded;
  static char reason[256];
  std::call_once(once, [] {
    // Kept loaded to the end: SDL's threads and its shut-down run until the process ends.
    std::string why_not;
    void *library = os_library_open(OS_SDL_LIBRARY, &why_not);
    if (!library) {
      std::snprintf(reason, sizeof reason, "%s", why_not.c_str());
      return;
    }
    sdl_library found;
#define MODE13_SDL_LOOKUP(name)                                                \
  found.name = reinterpret_cast<decltype(found.name)>(os_library_symbol(library, #name)); \
  if (!found.name) {                                                                     \
    std::snprintf(reason, sizeof reason, OS_SDL_LIBRARY " has no %s", #name);            \
    return;                                                                              \
  }
    MODE13_SDL_FUNCTIONS(MODE13_SDL_LOOKUP)
#undef MODE13_SDL_LOOKUP
    sdl_lib = found;
    loaded = true;
  });
  if (!loaded && why) *why = reason;
  return loaded;
}
