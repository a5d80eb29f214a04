# Cross-compiling for 64-bit Windows with Debian's mingw-w64 compilers.
# The posix-thread compilers, because std::thread and std::mutex need them.
# QUENMAR_WINDOWS_PREFIXES (environment, ';'-separated) names the install
# prefixes of the cross-built libraries; it is read from the environment so that
# CMake's try_compile projects see it too.
set(CMAKE_SYSTEM_NAME Windows)
# libjpeg-turbo picks its SIMD code by this name.
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)
set(CMAKE_AR ${mingw_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${mingw_triple}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
if(DEFINED ENV{QUENMAR_WINDOWS_PREFIXES})
  list(APPEND CMAKE_FIND_ROOT_PATH $ENV{QUENMAR_WINDOWS_PREFIXES})
endif()
# Tools run on the build machine; headers, libraries and packages come from the
# Windows side only.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs built here run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
