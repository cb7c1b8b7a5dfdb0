# folvet_library(NAME FOLDER folder SOURCES ... [DEPS ...] [QT])
#
# Adds a static library whose include root holds only its own folder: the build tree
# gets include/<NAME>/<folder> as a link to the source folder, and that root is the
# library's public include directory. Code therefore writes "folder/file.h" as before,
# but it can only include headers of the libraries it links to: an include that points
# the wrong way (a logic library reaching into the UI, the text engine into the document)
# fails to compile. tests/architecture checks the same order by reading the includes.
function(folvet_library name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;DEPS" ${ARGN})
  set(root "${CMAKE_BINARY_DIR}/include/${name}")
  get_filename_component(parent "${root}/${ARG_FOLDER}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${ARG_FOLDER}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${ARG_FOLDER}" "${root}/${ARG_FOLDER}" SYMBOLIC)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND "${CMAKE_SOURCE_DIR}/${ARG_FOLDER}/")
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${root}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()
