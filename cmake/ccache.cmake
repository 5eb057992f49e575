# A compiler cache for every build, when ccache is installed (the build works the same without).
# Paths under the checkout are hashed relative to it (base_dir) and the build folder is left out
# of the hash, so a fresh clone in another folder hits the objects an earlier clone compiled.
# The cache sits in the user's cache folder (ccache's default), sized for the Linux and the
# Windows builds together.
find_program(OSTREL_CCACHE ccache)
if(OSTREL_CCACHE AND NOT OSTREL_NO_CCACHE)
  set(OSTREL_CCACHE_LAUNCHER env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      CCACHE_MAXSIZE=12G ${OSTREL_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${OSTREL_CCACHE_LAUNCHER})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OSTREL_CCACHE_LAUNCHER})
endif()
