# Who mode13 is and when each release was: read from LICENSE and NEWS.md, so that --version, the
# package's copyright and changelog, the manual page and the AppStream metainfo say the same. Included
# from the top-level CMakeLists right after project().

# Whoever ships a build names themselves here; the defaults are the project's own.
set(MODE13_MAINTAINER "mode13 developers <mode13@example.org>" CACHE STRING
  "Who the Debian package names as its maintainer (whoever builds and ships it; the default is the project)")
set(MODE13_HOMEPAGE "" CACHE STRING
  "The project's web address, ending in /, for the package's Homepage, the metainfo's link and its screenshots \
(published from packaging/screenshots/ under it); empty leaves them out")
if(MODE13_HOMEPAGE AND NOT MODE13_HOMEPAGE MATCHES "^https://[^ ]+/$")
  message(FATAL_ERROR "MODE13_HOMEPAGE is an https:// address that ends in /, not \"${MODE13_HOMEPAGE}\"")
endif()
# The AppStream id, for good: software centres know the program by it.
set(MODE13_APP_ID org.example.mode13)

# "Copyright (c) YEARS HOLDERS" in LICENSE gives "YEARS HOLDERS".
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../LICENSE copyright_line REGEX "^Copyright \\(c\\) " LIMIT_COUNT 1)
string(REGEX REPLACE "^Copyright \\(c\\) " "" MODE13_COPYRIGHT "${copyright_line}")
if(NOT MODE13_COPYRIGHT)
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) YEAR HOLDERS\"")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
mode13_read_news(${CMAKE_CURRENT_LIST_DIR}/../NEWS.md)
list(GET MODE13_RELEASES 0 newest)
if(NOT newest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "NEWS.md begins with ${newest}, not with this version, ${PROJECT_VERSION}: say what it brings")
endif()
set(MODE13_RELEASE_DATE ${MODE13_RELEASE_${PROJECT_VERSION}_DATE})
