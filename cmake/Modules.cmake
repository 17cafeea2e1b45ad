# nimbradock_module(<name> FOLDER <folder under src> SOURCES ... [LIBS ...]) declares one static
# library of the core.
#
# Each module sees only its own headers and those of the modules it names in LIBS (and theirs in
# turn): its include root is a folder of the build that holds nothing but a link named after the
# module's folder. `#include "dock/app_bar.h"` therefore compiles in a module that links
# nimbradock_dock and fails to compile in any other, so a module that reaches up to a module above
# it breaks the build.
set(NIMBRADOCK_MODULE_INCLUDE ${CMAKE_BINARY_DIR}/module-include)

function(nimbradock_module name)
  cmake_parse_arguments(M "" "FOLDER" "SOURCES;LIBS" ${ARGN})
  if(NOT M_FOLDER OR NOT IS_DIRECTORY ${PROJECT_SOURCE_DIR}/src/${M_FOLDER})
    message(FATAL_ERROR "nimbradock_module(${name}): FOLDER must name a folder under src/, got '${M_FOLDER}'")
  endif()
  add_library(${name} STATIC ${M_SOURCES})
  set(root ${NIMBRADOCK_MODULE_INCLUDE}/${name})
  get_filename_component(parent ${root}/${M_FOLDER} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${M_FOLDER})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${M_FOLDER} ${root}/${M_FOLDER} SYMBOLIC)
  endif()
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC ${M_LIBS} PRIVATE nimbradock_warnings)
endfunction()
