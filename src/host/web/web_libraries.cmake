# The libraries of the web build, each compiled with emscripten from Debian's source at the native build's
# version: libopenmpt (scripts/web-openmpt.sh) for the sound kit, zlib and libpng (scripts/web-png.sh) for
# the one PNG writer. The steady clock is the browser's (sys_web.cpp), not the machine's monotonic.cpp.
set(MODE13_OPENMPT_PREFIX "" CACHE PATH "libopenmpt built with emscripten (scripts/web-openmpt.sh)")
set(MODE13_PNG_PREFIX "" CACHE PATH "zlib and libpng built with emscripten (scripts/web-png.sh)")
if(NOT EXISTS ${MODE13_OPENMPT_PREFIX}/lib/libopenmpt.a)
  message(FATAL_ERROR "no libopenmpt.a under MODE13_OPENMPT_PREFIX='${MODE13_OPENMPT_PREFIX}' (scripts/web-openmpt.sh)")
endif()
if(NOT EXISTS ${MODE13_PNG_PREFIX}/lib/libpng16.a)
  message(FATAL_ERROR "no libpng16.a under MODE13_PNG_PREFIX='${MODE13_PNG_PREFIX}' (scripts/web-png.sh)")
endif()
add_library(openmpt_web STATIC IMPORTED)
set_target_properties(openmpt_web PROPERTIES IMPORTED_LOCATION ${MODE13_OPENMPT_PREFIX}/lib/libopenmpt.a
  INTERFACE_INCLUDE_DIRECTORIES ${MODE13_OPENMPT_PREFIX}/include)
add_library(zlib_web STATIC IMPORTED)
set_target_properties(zlib_web PROPERTIES IMPORTED_LOCATION ${MODE13_PNG_PREFIX}/lib/libz.a
  INTERFACE_INCLUDE_DIRECTORIES ${MODE13_PNG_PREFIX}/include)
add_library(png_web STATIC IMPORTED)
set_target_properties(png_web PROPERTIES IMPORTED_LOCATION ${MODE13_PNG_PREFIX}/lib/libpng16.a
  INTERFACE_INCLUDE_DIRECTORIES ${MODE13_PNG_PREFIX}/include INTERFACE_LINK_LIBRARIES zlib_web)
set(MODE13_OPENMPT openmpt_web)
set(MODE13_PNG png_web zlib_web)
set(MODE13_MACHINE_ELSEWHERE monotonic.cpp)

# C++ exceptions are caught (the kit's loader, the player's restart), as natively.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
