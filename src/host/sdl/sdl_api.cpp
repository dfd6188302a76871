#define MODE13_SDL_LOADER
#include "sdl/sdl_api.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

sdl_library sdl_lib;

// The library and every function, or none of it: a window and the sound may ask from their own threads.
bool sdl_load(const char **why) {
  static std::once_flag once;
  static bool loaded;
  static char reason[256];
  std::call_once(once, [] {
    // Kept loaded to the end: SDL's threads and its shut-down run until the process ends.
    void *library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      std::snprintf(reason, sizeof reason, "%s", dlerror());
      return;
    }
    sdl_library found;
#define MODE13_SDL_LOOKUP(name)                                                \
  found.name = reinterpret_cast<decltype(found.name)>(dlsym(library, #name));  \
  if (!found.name) {                                                           \
    std::snprintf(reason, sizeof reason, "libSDL2-2.0.so.0 has no %s", #name); \
    return;                                                                    \
  }
    MODE13_SDL_FUNCTIONS(MODE13_SDL_LOOKUP)
#undef MODE13_SDL_LOOKUP
    sdl_lib = found;
    loaded = true;
  });
  if (!loaded && why) *why = reason;
  return loaded;
}
