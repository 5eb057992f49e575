# The Windows configuration's dependencies: static libraries from the prefix that
# scripts/windows/build_deps.sh builds. Their headers need to be told they are linked
# statically, and their Windows system libraries named.
find_package(ZLIB REQUIRED)
set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS LIBARCHIVE_STATIC)
set_property(TARGET LibArchive::LibArchive APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB bcrypt)
set_property(TARGET EXPAT::EXPAT APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS XML_STATIC)

# Wide-character Windows APIs everywhere.
add_compile_definitions(UNICODE _UNICODE NOMINMAX)

# Built programs run under wine (test discovery, ctest) in the build folder's own prefix.
if(CMAKE_CROSSCOMPILING)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/windows/wine_run.sh ${CMAKE_BINARY_DIR}/wineprefix)
endif()
