# Cross-compiles for 32-bit (x86) Windows with Debian's mingw-w64 toolchain
# (packages g++-mingw-w64-i686, mingw-w64-i686-dev, binutils-mingw-w64-i686).
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
