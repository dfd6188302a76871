# The Debian package, by CPack: the install rules' shared files under /usr, the program in /usr/games as
# Debian has games, and the package's own papers. Included from the top-level CMakeLists after
# install.cmake.

# The changelog, made from NEWS.md.
mode13_news_changelog(changelog "${MODE13_MAINTAINER}")
# Written through a copy that changes the file only when its text does, so that it is compressed again
# only then.
file(WRITE ${PACKAGING_OUT}/changelog.new "${changelog}")
configure_file(${PACKAGING_OUT}/changelog.new ${PACKAGING_OUT}/changelog COPYONLY)
add_custom_command(OUTPUT ${PACKAGING_OUT}/changelog.gz
  COMMAND gzip -9 -n -k -f ${PACKAGING_OUT}/changelog
  DEPENDS ${PACKAGING_OUT}/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(deb_changelog ALL DEPENDS ${PACKAGING_OUT}/changelog.gz)

# The copyright file in Debian's machine-readable form, with the licence's text from LICENSE (after its
# title and copyright lines), each line indented by one space and an empty line written " .".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
if(start LESS 0)
  message(FATAL_ERROR "LICENSE does not hold the MIT licence's text")
endif()
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " MODE13_LICENSE_TEXT " ${licence}")
if(MODE13_HOMEPAGE)
  set(MODE13_SOURCE "${MODE13_HOMEPAGE}")
else()
  set(MODE13_SOURCE "the source tarball mode13-${PROJECT_VERSION}.tar.gz, made by make dist from the project's git
 repository")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/copyright.in ${PACKAGING_OUT}/copyright @ONLY)

# In the .deb only, never in a plain install.
install(TARGETS mode13 RUNTIME DESTINATION games COMPONENT deb EXCLUDE_FROM_ALL)
install(FILES ${PACKAGING_OUT}/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION share/doc/mode13 COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mode13)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 1990s VGA demo, rebuilt bit for bit")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The shared files and the package's own: not the plain install's program component.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};mode13;Unspecified;/;${CMAKE_BINARY_DIR};mode13;deb;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MODE13_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(MODE13_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${MODE13_HOMEPAGE}")
endif()
# Depends: found by dpkg-shlibdeps from the libraries the program is linked with, and SDL2, which it loads
# when a window or the sound card is wanted (SDL_TLSCleanup, the newest function it calls, came in 2.0.16).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.0.16)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
# CPack puts the summary on the first line and indents these lines as the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "mode13 plays a self-running audiovisual show written for 32-bit DOS and the
VGA 320x200, 256-colour mode: a Scream Tracker 3 soundtrack under four
pictures and six computed scenes, every frame computed as the original
computed it.

It plays in a sharp 4:3 window or in a terminal, runs headless for tests,
and records itself to a video (ffmpeg is needed for that).")

# The same commit gives the same package wherever and whenever it is built: every member's time is the
# source's date (packaging/cpack-options.cmake), its members in name order (CPack sorts them), no build
# path in the program (-ffile-prefix-map) or the papers, and the modes of its folders and parts fixed by
# the umask that make package sets.
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-options.cmake.in ${PACKAGING_OUT}/cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PACKAGING_OUT}/cpack-options.cmake)
include(CPack)
