# Two builds of one commit, in different folders at different times, make the same bytes: no
# build folder in a binary (file names in debug information, assertion and __FILE__ texts), no
# time stamp in a PE header, a build id computed from the contents. The code uses no __DATE__ or
# __TIME__; a tool that stamps times (an archiver) takes SOURCE_DATE_EPOCH.

# The build folder may lie inside the source folder (build/NAME): its map comes last, since the
# compiler tries the last one given first.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
                    -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
# Libraries the build's own programs link are found beside them, not by the build's path.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

if(WIN32)
  # ld stamps the link time into the PE file header unless told not to; windres stamps none.
  add_link_options(-Wl,--no-insert-timestamp)
elseif(NOT APPLE)
  add_link_options(-Wl,--build-id=sha1)
endif()
