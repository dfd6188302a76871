# Installing mode13 like any program. Included from the top-level CMakeLists.
#
# The layout is fixed, bin/ (or games/ in the Debian package) beside share/: the program finds its data
# as ../share/mode13/ from its own path, so that an install under any prefix, or a package unpacked
# anywhere, plays.
#
# Components: "program" is the plain install's alone (the program in bin/, the licence and the news
# beside it), the default one is shared with the Debian package, which adds its own "deb" (deb.cmake).
set(PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
# Folders made by an install are rwxr-xr-x at most, however loose the umask of whoever runs it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(${CMAKE_CURRENT_LIST_DIR}/mode13.6 ${PACKAGING_OUT}/mode13.6 @ONLY)
# Compressed as Debian wants manual pages: at most, with no name or time inside, so that the same
# sources give the same bytes.
add_custom_command(OUTPUT ${PACKAGING_OUT}/mode13.6.gz
  COMMAND gzip -9 -n -k -f ${PACKAGING_OUT}/mode13.6
  DEPENDS ${PACKAGING_OUT}/mode13.6
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(manual ALL DEPENDS ${PACKAGING_OUT}/mode13.6.gz)

# The AppStream metainfo: the releases from NEWS.md, and the links and screenshots only where the
# project has a web address to give.
mode13_news_metainfo(MODE13_METAINFO_RELEASES)
set(MODE13_SCREENSHOTS
  "title|The show's title picture, one of the four"
  "wave-plaid|The wave plaid under the turning logo"
  "flag-plasma|The plasma under the turning flag")
set(MODE13_METAINFO_LINKS "")
if(MODE13_HOMEPAGE)
  string(APPEND MODE13_METAINFO_LINKS "  <url type=\"homepage\">${MODE13_HOMEPAGE}</url>\n  <screenshots>\n")
  set(kind " type=\"default\"")
  foreach(shot IN LISTS MODE13_SCREENSHOTS)
    string(REPLACE "|" ";" shot "${shot}")
    list(GET shot 0 name)
    list(GET shot 1 caption)
    string(APPEND MODE13_METAINFO_LINKS "    <screenshot${kind}>\n"
      "      <caption>${caption}</caption>\n"
      "      <image type=\"source\" width=\"960\" height=\"720\">${MODE13_HOMEPAGE}screenshots/${name}.png</image>\n"
      "    </screenshot>\n")
    set(kind "")
  endforeach()
  string(APPEND MODE13_METAINFO_LINKS "  </screenshots>\n")
endif()
set(MODE13_METAINFO ${MODE13_APP_ID}.metainfo.xml)
configure_file(${CMAKE_CURRENT_LIST_DIR}/metainfo.xml.in ${PACKAGING_OUT}/${MODE13_METAINFO} @ONLY)

install(TARGETS mode13 RUNTIME DESTINATION bin COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/NEWS.md DESTINATION share/doc/mode13
  COMPONENT program)
install(FILES ${MODE13_DATA_FILES} DESTINATION share/mode13)
install(FILES ${PACKAGING_OUT}/mode13.6.gz DESTINATION share/man/man6)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/mode13.desktop DESTINATION share/applications)
install(FILES ${PACKAGING_OUT}/${MODE13_METAINFO} DESTINATION share/metainfo)
foreach(size IN LISTS MODE13_ICON_SIZES)
  install(FILES ${MODE13_ICON_DIR}/hicolor/${size}x${size}/apps/mode13.png
    DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${MODE13_ICON_DIR}/hicolor/scalable/apps/mode13.svg DESTINATION share/icons/hicolor/scalable/apps)

# The uninstall target: removes what the last install wrote, as its manifest lists it, under $DESTDIR.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  VERBATIM)
