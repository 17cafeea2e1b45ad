# Compiles a file holding one #include with the given include folders; passes when the header is
# found exactly when EXPECTED says "found".
#   cmake -DCOMPILER=... -DINCLUDES=dir|dir... -DHEADER=a/b.h -DEXPECTED=found|refused -DWORK=dir -P check_include.cmake
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/probe.cpp "#include \"${HEADER}\"\n")
string(REPLACE "|" ";" folders "${INCLUDES}")
set(flags -std=c++23 -fsyntax-only)
foreach(folder IN LISTS folders)
  list(APPEND flags -I${folder})
endforeach()
execute_process(COMMAND ${COMPILER} ${flags} ${WORK}/probe.cpp
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_QUIET)
if(result EQUAL 0)
  set(outcome found)
elseif(errors MATCHES "${HEADER}: No such file or directory")
  set(outcome refused)
else()
  message(FATAL_ERROR "compiling an include of ${HEADER} failed for another reason:\n${errors}")
endif()
if(NOT outcome STREQUAL EXPECTED)
  message(FATAL_ERROR "${HEADER}: ${outcome}, expected ${EXPECTED}\n${errors}")
endif()
message(STATUS "${HEADER}: ${outcome}, as expected")
