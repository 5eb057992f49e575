# A compiler cache for every build, when ccache is installed (the build works the same without;
# OSTREL_NO_CCACHE=ON leaves it out). Its settings are in scripts/ccache.sh.
find_program(OSTREL_CCACHE ccache)
if(OSTREL_CCACHE AND NOT OSTREL_NO_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/scripts/ccache.sh)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/scripts/ccache.sh)
endif()
