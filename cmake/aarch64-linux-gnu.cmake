# Cross-compiling for 64-bit ARM Linux with Debian's g++-aarch64-linux-gnu, against Debian's own arm64
# libraries unpacked into MODE13_CROSS_ROOT (scripts/cross-deps.sh aarch64), as an arm64 Debian machine
# has them. What the build runs of its own (the data generator) runs under qemu-aarch64, with the cross
# toolchain's C library and those libraries.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CROSS_TRIPLE aarch64-linux-gnu)

set(CMAKE_C_COMPILER ${CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${CROSS_TRIPLE} ${MODE13_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the unpacked .pc files alone, their /usr taken as the root's. try_compile reads this file
# again, in the same process and without the variable: the environment is set only where it is known.
if(MODE13_CROSS_ROOT)
  set(ENV{PKG_CONFIG_LIBDIR} "${MODE13_CROSS_ROOT}/usr/lib/${CROSS_TRIPLE}/pkgconfig:${MODE13_CROSS_ROOT}/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "${MODE13_CROSS_ROOT}")
  set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/${CROSS_TRIPLE}
    -E LD_LIBRARY_PATH=${MODE13_CROSS_ROOT}/lib/${CROSS_TRIPLE}:${MODE13_CROSS_ROOT}/usr/lib/${CROSS_TRIPLE})
endif()
