# The Windows build (make windows): cross-compiled with mingw-w64 (cmake/mingw-w64.cmake), against the
# libraries that scripts/cross-deps.sh built from Debian's source into MODE13_WIN_DEPS. The show and the
# machine as natively, with the machine's Windows files in place of its POSIX ones; the host likewise.
# Everything is linked into mode13.exe but SDL2, which is loaded at run time from SDL2.dll beside it.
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

# The files that hold a platform's own calls: each has its Windows counterpart under a win/ folder.
set(POSIX_MACHINE monotonic sys_posix sys_data keyboard)
set(POSIX_HOST host_os record/encoder terminal/term_display)

file(GLOB MACHINE_SOURCES CONFIGURE_DEPENDS src/machine/*.cpp src/machine/win/*.cpp)
foreach(name IN LISTS POSIX_MACHINE)
  list(REMOVE_ITEM MACHINE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/machine/${name}.cpp)
endforeach()
add_library(mode13_machine STATIC ${MACHINE_SOURCES})
target_include_directories(mode13_machine PUBLIC src/machine)
target_link_libraries(mode13_machine PUBLIC Threads::Threads PkgConfig::OPENMPT synchronization winmm)

file(GLOB SHOW_SOURCES CONFIGURE_DEPENDS
  src/show/*.cpp src/display/*.cpp src/scenes/*.cpp src/pictures/*.cpp)
add_library(mode13_show STATIC ${SHOW_SOURCES})
target_include_directories(mode13_show PUBLIC src)
target_compile_options(mode13_show PUBLIC ${MODE13_EXACT_FP})
target_link_libraries(mode13_show PUBLIC mode13_machine)

set(HOST_ROOMS benchmark keys layout options overlay player record sdl sound terminal window)
list(TRANSFORM HOST_ROOMS APPEND /*.cpp OUTPUT_VARIABLE HOST_ROOM_GLOBS)
list(TRANSFORM HOST_ROOM_GLOBS PREPEND src/host/)
file(GLOB HOST_SOURCES CONFIGURE_DEPENDS src/host/*.cpp ${HOST_ROOM_GLOBS} src/host/win/*.cpp)
foreach(name IN LISTS POSIX_HOST)
  list(REMOVE_ITEM HOST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/host/${name}.cpp)
endforeach()
add_library(mode13_host STATIC ${HOST_SOURCES})
target_include_directories(mode13_host PUBLIC src/host PRIVATE ${SDL2_INCLUDE_DIRS})
target_compile_options(mode13_host PRIVATE ${MODE13_EXACT_FP} ${SDL2_CFLAGS_OTHER})
target_compile_definitions(mode13_host PRIVATE MODE13_VERSION="${PROJECT_VERSION}"
  MODE13_COPYRIGHT="${MODE13_COPYRIGHT}")
target_link_libraries(mode13_host PUBLIC mode13_machine mode13_show PkgConfig::PNG PkgConfig::ZLIB
  PkgConfig::LIBDEFLATE Threads::Threads)

# One program with no DLL of mingw's beside it; standard streams and every file opened without 't' in
# binary mode (mingw's binmode.o), so that the trace and the outputs have the bytes they have on Linux.
add_executable(mode13 src/main.cpp)
target_link_libraries(mode13 PRIVATE mode13_show mode13_host)
target_link_options(mode13 PRIVATE -static /usr/${MINGW_TRIPLE}/lib/binmode.o)

include(src/host/win/zip.cmake)
