# The web build: the show and the machine as natively, the host's pure pieces, and the web host, linked by
# emscripten into mode13.js and mode13.wasm. Configured by `make web` (emcmake cmake -DMODE13_WEB=ON).
set(MODE13_OPENMPT_PREFIX "" CACHE PATH "libopenmpt built with emscripten (scripts/web-openmpt.sh)")
if(NOT EXISTS ${MODE13_OPENMPT_PREFIX}/lib/libopenmpt.a)
  message(FATAL_ERROR "no libopenmpt.a under MODE13_OPENMPT_PREFIX='${MODE13_OPENMPT_PREFIX}' (scripts/web-openmpt.sh)")
endif()
add_library(openmpt_web STATIC IMPORTED)
set_target_properties(openmpt_web PROPERTIES IMPORTED_LOCATION ${MODE13_OPENMPT_PREFIX}/lib/libopenmpt.a
  INTERFACE_INCLUDE_DIRECTORIES ${MODE13_OPENMPT_PREFIX}/include)

# C++ exceptions are caught (the kit's loader, the player's restart), as natively.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The machine, its steady clock excepted: the browser's is in the web host (sys_web.cpp), whose sleep yields.
file(GLOB MACHINE_SOURCES CONFIGURE_DEPENDS src/machine/*.cpp)
list(REMOVE_ITEM MACHINE_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/machine/monotonic.cpp)
add_library(mode13_machine STATIC ${MACHINE_SOURCES})
target_include_directories(mode13_machine PUBLIC src/machine)
target_link_libraries(mode13_machine PUBLIC openmpt_web)

file(GLOB SHOW_SOURCES CONFIGURE_DEPENDS
  src/show/*.cpp src/display/*.cpp src/scenes/*.cpp src/pictures/*.cpp)
add_library(mode13_show STATIC ${SHOW_SOURCES})
target_include_directories(mode13_show PUBLIC src)
target_compile_options(mode13_show PUBLIC ${MODE13_EXACT_FP})
target_link_libraries(mode13_show PUBLIC mode13_machine)

# The native host's pieces that need neither SDL nor a process of their own, and the web host.
set(HOST_PIECES benchmark fit outputs overlay parts player rec_pending screenshot show_afresh snd_silent trace)
list(TRANSFORM HOST_PIECES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/src/host/)
list(TRANSFORM HOST_PIECES APPEND .cpp)
file(GLOB WEB_SOURCES CONFIGURE_DEPENDS src/host/web/*.cpp)
add_executable(mode13 ${HOST_PIECES} ${WEB_SOURCES})
target_include_directories(mode13 PRIVATE src/host src/host/web)
target_compile_options(mode13 PRIVATE ${MODE13_EXACT_FP})
target_link_libraries(mode13 PRIVATE mode13_show mode13_machine)
set_target_properties(mode13 PROPERTIES SUFFIX .js)

# Asyncify unwinds the show's stack at emscripten_sleep, its one yield point, and winds it back on the
# browser's timer. Indirect calls are taken to reach no sleep, which keeps the scenes' row procedures as they
# are. The clock reaches its sleep through its source, an indirect call, so the clock and every caller on
# the way down from the show's entry routine are named (Asyncify does not follow callers from this list);
# those that an optimisation inlined are not found, and emcc says so. The player's run of the show in its
# try is an invoke of emscripten's exceptions: invokes may unwind too.
set(WEB_ASYNCIFY_ADD "sleep_until(double)" "wait_ms(int)" "clock_frame_wait()" "vid_idle()"
  "end_of_frame(char const*, int)" "show_picture(char const*)" "scene_*" "run_show()")
# emcc's own spelling of what a shell or a list would split: ' ' as '.', ',' as '?'.
list(TRANSFORM WEB_ASYNCIFY_ADD REPLACE " " ".")
list(TRANSFORM WEB_ASYNCIFY_ADD REPLACE "," "?")
string(REPLACE ";" "\",\"" WEB_ASYNCIFY_ADD_LIST "${WEB_ASYNCIFY_ADD}")
target_link_options(mode13 PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_IGNORE_INDIRECT=1 "-sASYNCIFY_ADD=[\"${WEB_ASYNCIFY_ADD_LIST}\"]"
  "-sASYNCIFY_IMPORTS=[\"invoke_*\"]" -sASYNCIFY_STACK_SIZE=65536
  -sMODULARIZE=1 -sEXPORT_NAME=createMode13 -sENVIRONMENT=web -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432 -sTOTAL_STACK=1048576
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"stringToUTF8\"]")
