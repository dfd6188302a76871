# The Debian package, by CPack: the install rules' files under /usr, plus the package's own papers.
# Included from the top-level CMakeLists after install.cmake.
set(MODE13_RELEASE_DATE "Thu, 24 Dec 2026 12:00:00 +0000" CACHE STRING
  "The release's date, as the package's changelog writes it")
set(MODE13_MAINTAINER "mode13 developers <mode13@example.org>" CACHE STRING
  "Who the Debian package names as its maintainer")

configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${PACKAGING_OUT}/changelog @ONLY)
add_custom_command(OUTPUT ${PACKAGING_OUT}/changelog.gz
  COMMAND gzip -9 -n -k -f ${PACKAGING_OUT}/changelog
  DEPENDS ${PACKAGING_OUT}/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
add_custom_target(deb_changelog ALL DEPENDS ${PACKAGING_OUT}/changelog.gz)
# In the .deb only, never in a plain install.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright ${PACKAGING_OUT}/changelog.gz
  DESTINATION share/doc/mode13 COMPONENT deb EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mode13)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small 1990s VGA demo, rebuilt bit for bit")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Both components: the plain install's files and the package's papers.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};mode13;Unspecified;/;${CMAKE_BINARY_DIR};mode13;deb;/")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MODE13_MAINTAINER}")
# Debian's games section is for programs in /usr/games; mode13 is installed in bin/ as everywhere else.
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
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
include(CPack)
