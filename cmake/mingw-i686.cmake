# Cross-compiles the Windows program (PE32, i386): cmake --preset win32
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CORVANEL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# GCC's C++ front-end keeps x87 excess precision on i386, so a double the
# hand geometry stores would keep 64 mantissa bits and round differently
# from the 64-bit build. With SSE2 doubles are doubles; long double stays
# the x87 format the geometry is written for.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
