# Cross-compiles the Windows program (PE32, i386) with Debian's mingw-w64,
# POSIX thread model: cmake --preset win32
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CORVANEL_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${CORVANEL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${CORVANEL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${CORVANEL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${CORVANEL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC's C++ front-end keeps x87 excess precision on i386, so a double the
# hand geometry stores would keep 64 mantissa bits and round differently
# from the 64-bit build. With SSE2 doubles are doubles; long double stays
# the x87 format the geometry is written for.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# One file that needs no runtime: the C++ and winpthread libraries linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Release builds ship without symbols.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
