# The Windows program (make windows), once the top CMakeLists.txt has defined it with the libraries of
# win_libraries.cmake: one program with no DLL of mingw's beside it; standard streams and every file opened
# without 't' in binary mode (mingw's binmode.o), so that the trace and the outputs have the bytes they
# have on Linux. Then the zip it ships in.
target_link_options(mode13 PRIVATE -static /usr/${MINGW_TRIPLE}/lib/binmode.o)

include(src/host/win/zip.cmake)
