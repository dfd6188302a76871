# The web build's host: the native host's rooms that need neither SDL, a terminal nor a process of their
# own, and the web's platform files in place of the rest, linked by emscripten into mode13.js and
# mode13.wasm. Configured by `make web` (emcmake cmake -DMODE13_WEB=ON); the machine and the show are the
# top CMakeLists.txt's, its libraries web_libraries.cmake's.
set(WEB_HOST_ROOMS benchmark keys layout options overlay player record)
list(TRANSFORM WEB_HOST_ROOMS APPEND /*.cpp OUTPUT_VARIABLE WEB_HOST_GLOBS)
list(TRANSFORM WEB_HOST_GLOBS PREPEND src/host/)
file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS ${WEB_HOST_GLOBS} src/host/web/*.cpp)
# The encoder has a web file of its own; of the sound devices the silent one and the capture are the web's too.
list(REMOVE_ITEM WEB_HOST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/src/host/record/encoder.cpp)
# The host's system calls are the POSIX ones, which emscripten has.
add_executable(mode13 ${HOST_TIES} ${WEB_HOST_SOURCES} src/host/sound/silent.cpp src/host/sound/capture.cpp
  src/host/host_os.cpp)
target_include_directories(mode13 PRIVATE src/host src/host/web)
target_compile_options(mode13 PRIVATE ${MODE13_EXACT_FP})
target_compile_definitions(mode13 PRIVATE MODE13_VERSION="${PROJECT_VERSION}" MODE13_COPYRIGHT="${MODE13_COPYRIGHT}")
target_link_libraries(mode13 PRIVATE mode13_show mode13_machine ${MODE13_PNG})
set_target_properties(mode13 PROPERTIES SUFFIX .js)

# Asyncify unwinds the show's stack at emscripten_sleep, its one yield point, and winds it back on the
# browser's timer. Indirect calls are taken to reach no sleep, which keeps the scenes' row procedures as they
# are. The clock reaches its sleep through its source, an indirect call, so the clock and every caller on
# the way down from the program's entry are named (Asyncify does not follow callers from this list),
# the host's run of the show through its thread's function included; those that an optimisation inlined
# are not found, and emcc says so. The player's run of the show in its try is an invoke of emscripten's
# exceptions: invokes may unwind too.
set(WEB_ASYNCIFY_ADD "sleep_until(double)" "wait_ms(int)" "clock_frame_wait()" "vid_idle()"
  "end_of_frame(char const*, int)" "show_picture(char const*)" "scene_*" "run_show()" "main"
  "host_run(int (*)(), void (*)())" "platform_run_show(vid_driver const*, int (*)())" "run_player()")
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
