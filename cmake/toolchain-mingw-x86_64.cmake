# Cross-build of the same program for 64-bit Windows. It exists for machines that cannot execute
# 32-bit code, where 32-bit Wine cannot start: there the Win32 binding is proven under 64-bit Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOBRIN_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
