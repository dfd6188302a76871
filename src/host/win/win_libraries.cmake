# The Windows build's libraries (make windows): cross-compiled with mingw-w64 (cmake/mingw-w64.cmake),
# against those that scripts/cross-deps.sh built from Debian's source into MODE13_WIN_DEPS. The show, the
# machine and the host are the top CMakeLists.txt's, with the Windows files under win/ folders in place of
# the POSIX ones. Everything is linked into mode13.exe but SDL2, which is loaded at run time from SDL2.dll
# beside it.
if(NOT EXISTS "${MODE13_WIN_DEPS}/lib/libopenmpt.a")
  message(FATAL_ERROR "no libopenmpt.a under MODE13_WIN_DEPS='${MODE13_WIN_DEPS}' (scripts/cross-deps.sh win64)")
endif()
enable_language(RC)
# M_PI and its kin, which glibc gives every C++ program and mingw only on request; and mingw's own printf,
# which has C99's formats (%zu), where Windows' C library has not.
add_compile_definitions(_USE_MATH_DEFINES __USE_MINGW_ANSI_STDIO=1)

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(SDL2 REQUIRED sdl2)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng16)
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
set(MODE13_OPENMPT PkgConfig::OPENMPT)
set(MODE13_PNG PkgConfig::PNG PkgConfig::ZLIB)
set(MODE13_MACHINE_LIBS Threads::Threads synchronization winmm)

# The files that hold a platform's own calls: each has its Windows counterpart under a win/ folder.
set(MODE13_MACHINE_OWN src/machine/win/*.cpp)
set(MODE13_MACHINE_ELSEWHERE monotonic.cpp sys_posix.cpp sys_data.cpp keyboard.cpp)
set(MODE13_HOST_OWN src/host/win/*.cpp)
set(MODE13_HOST_ELSEWHERE host_os.cpp record/encoder.cpp terminal/term_display.cpp)
