# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads: the win32-thread
# variant has no std::thread). OSTREL_WIN_PREFIX names the folder the dependencies were
# installed into (scripts/windows/build_deps.sh prints it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT OSTREL_WIN_PREFIX AND DEFINED ENV{OSTREL_WIN_PREFIX})
  set(OSTREL_WIN_PREFIX $ENV{OSTREL_WIN_PREFIX})
endif()
if(NOT OSTREL_WIN_PREFIX)
  message(FATAL_ERROR "Set OSTREL_WIN_PREFIX to the dependency prefix (scripts/windows/build_deps.sh)")
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES OSTREL_WIN_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${OSTREL_WIN_PREFIX} /usr/${MINGW_TRIPLE})
set(CMAKE_PREFIX_PATH ${OSTREL_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a)
set(BUILD_SHARED_LIBS OFF CACHE BOOL "")

# Everything static: the programs need no DLL beside them (not even libstdc++ or winpthread).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Only the prefix's .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} "${OSTREL_WIN_PREFIX}/lib/pkgconfig:${OSTREL_WIN_PREFIX}/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
