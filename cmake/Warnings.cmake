# Warning flags for our own targets; third-party headers come in as SYSTEM.
add_library(nimbradock_warnings INTERFACE)
target_compile_options(nimbradock_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Wunused -Woverloaded-virtual -Wconversion -Wsign-conversion -Wnull-dereference
  -Wdouble-promotion -Wformat=2 -Wimplicit-fallthrough)
if(NIMBRADOCK_WERROR)
  target_compile_options(nimbradock_warnings INTERFACE -Werror)
endif()
