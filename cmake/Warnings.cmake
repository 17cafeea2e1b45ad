# Warning flags for our own targets; third-party headers come in as SYSTEM.
add_library(nimbradock_warnings INTERFACE)
target_compile_options(nimbradock_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(NIMBRADOCK_WERROR)
  target_compile_options(nimbradock_warnings INTERFACE -Werror)
endif()

# nimbradock_module(name SOURCES ... LIBS ...) declares one static library of the core.
function(nimbradock_module name)
  cmake_parse_arguments(M "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${M_LIBS} PRIVATE nimbradock_warnings)
endfunction()
