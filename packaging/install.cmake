# Installing mode13 like any program. Included from the top-level CMakeLists.
#
# The layout is fixed, bin/ beside share/: the program finds its data as ../share/mode13/ from its own
# path, so that an install under any prefix, or a package unpacked anywhere, plays.
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
configure_file(${CMAKE_CURRENT_LIST_DIR}/mode13.6 ${PACKAGING_OUT}/mode13.6 @ONLY)
# Compressed as Debian wants manual pages: at most, with no name or time inside, so that the same
# sources give the same bytes.
add_custom_command(OUTPUT ${PACKAGING_OUT}/mode13.6.gz
  COMMAND gzip -9 -n -k -f ${PACKAGING_OUT}/mode13.6
  DEPENDS ${PACKAGING_OUT}/mode13.6
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(manual ALL DEPENDS ${PACKAGING_OUT}/mode13.6.gz)

install(TARGETS mode13 RUNTIME DESTINATION bin)
install(FILES ${MODE13_DATA_FILES} DESTINATION share/mode13)
install(FILES ${PACKAGING_OUT}/mode13.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mode13.desktop DESTINATION share/applications)
foreach(size IN LISTS MODE13_ICON_SIZES)
  install(FILES ${MODE13_ICON_DIR}/hicolor/${size}x${size}/apps/mode13.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# The uninstall target: removes what the last install wrote, as its manifest lists it, under $DESTDIR.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  VERBATIM)
