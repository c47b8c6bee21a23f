# Cross-compiles the Windows program (PE32+, x86-64): cmake --preset win64
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CORVANEL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
