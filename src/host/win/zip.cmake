# mode13-<version>-win64.zip (the win-zip target): one folder with mode13.exe and SDL2.dll, the five data
# files beside them (where the program looks first), and the texts as Windows' editors expect them (.txt,
# CRLF): the README, mode13's licence, the manual page as text, and the licences of the libraries inside.
# The data files and the icon are the native build's (MODE13_NATIVE_BUILD): the generator is not run
# under wine.
set(MODE13_NATIVE_BUILD "" CACHE PATH "the native build, whose generator made the data files and the icon")
if(NOT EXISTS "${MODE13_NATIVE_BUILD}/data/piisi.s3m")
  message(FATAL_ERROR "no data files under MODE13_NATIVE_BUILD='${MODE13_NATIVE_BUILD}' (make build)")
endif()

# The icon: the logo's sizes in one .ico (PNG inside, as Windows reads since Vista), made with ImageMagick.
set(ICON_SIZES 16 24 32 48 64 128 256)
set(ICON_PNGS "")
foreach(size IN LISTS ICON_SIZES)
  list(APPEND ICON_PNGS ${MODE13_NATIVE_BUILD}/icons/hicolor/${size}x${size}/apps/mode13.png)
endforeach()
set(MODE13_ICO ${CMAKE_BINARY_DIR}/mode13.ico)
add_custom_command(OUTPUT ${MODE13_ICO}
  COMMAND convert ${ICON_PNGS} ${MODE13_ICO}
  DEPENDS ${ICON_PNGS}
  COMMENT "Making the program's icon"
  VERBATIM)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mode13.rc.in ${CMAKE_BINARY_DIR}/mode13.rc @ONLY)
target_sources(mode13 PRIVATE ${CMAKE_BINARY_DIR}/mode13.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/mode13.rc PROPERTIES
  OBJECT_DEPENDS "${MODE13_ICO};${CMAKE_CURRENT_LIST_DIR}/mode13.manifest")

set(ZIP_NAME mode13-${PROJECT_VERSION}-win64)
set(ZIP_DIR ${CMAKE_BINARY_DIR}/${ZIP_NAME})
set(ZIP_FILE ${CMAKE_BINARY_DIR}/${ZIP_NAME}.zip)
set(DATA_NAMES piisi.s3m pressent.tga untitled.tga nut.tga griits.tga)
list(TRANSFORM DATA_NAMES PREPEND ${MODE13_NATIVE_BUILD}/data/ OUTPUT_VARIABLE DATA_IN)
file(GLOB LIBRARY_LICENCES ${MODE13_WIN_DEPS}/share/licenses/*.txt)
list(FILTER LIBRARY_LICENCES EXCLUDE REGEX "/(ffmpeg|x264)\\.txt$")  # the test's ffmpeg.exe is not shipped
set(RUNTIME_LICENCES /usr/share/doc/libz-mingw-w64-dev/copyright /usr/share/doc/mingw-w64-x86-64-dev/copyright)

add_custom_command(OUTPUT ${ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${ZIP_DIR}
  COMMAND ${MINGW_TRIPLE}-strip -o ${ZIP_DIR}/mode13.exe $<TARGET_FILE:mode13>
  COMMAND ${CMAKE_COMMAND} -E copy ${MODE13_WIN_DEPS}/bin/SDL2.dll ${DATA_IN} ${ZIP_DIR}
  COMMAND ${CMAKE_COMMAND} -DOUT=${ZIP_DIR}/README.txt -DIN=${CMAKE_SOURCE_DIR}/README.md
    -P ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -DOUT=${ZIP_DIR}/LICENSE.txt -DIN=${CMAKE_SOURCE_DIR}/LICENSE
    -P ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -DOUT=${ZIP_DIR}/mode13.txt -DMANUAL=${MODE13_NATIVE_BUILD}/packaging/mode13.6
    -P ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -DOUT=${ZIP_DIR}/THIRD-PARTY.txt "-DIN=${LIBRARY_LICENCES};${RUNTIME_LICENCES}"
    -P ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  COMMAND ${CMAKE_COMMAND} -E rm -f ${ZIP_FILE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR} ${CMAKE_COMMAND} -E tar cf ${ZIP_FILE} --format=zip
    --mtime=2000-01-01 ${ZIP_NAME}
  DEPENDS mode13 ${DATA_IN} ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE
    ${MODE13_NATIVE_BUILD}/packaging/mode13.6 ${LIBRARY_LICENCES} ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake
  COMMENT "Packing ${ZIP_NAME}.zip"
  VERBATIM)
add_custom_target(win-zip DEPENDS ${ZIP_FILE})
