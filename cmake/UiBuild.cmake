# The view's build as a step of the CMake build: `npm ci` when ui/node_modules is missing or was
# installed from another lock file, then `npm run build` into ui/dist.
#
#   nimbradock_ui_build(<stamp_var> <dist_dir_var>)
#
# Sets <stamp_var> to a file that is touched after every successful view build (use it as a
# dependency) and <dist_dir_var> to the view's output directory. Defines the rule once, however
# many targets ask for it.

function(nimbradock_ui_build stamp_var dist_var)
  set(ui_dir ${PROJECT_SOURCE_DIR}/ui)
  set(stamp ${CMAKE_BINARY_DIR}/ui/build.stamp)
  set(${stamp_var} ${stamp} PARENT_SCOPE)
  set(${dist_var} ${ui_dir}/dist PARENT_SCOPE)
  get_property(defined GLOBAL PROPERTY NIMBRADOCK_UI_BUILD_DEFINED)
  if(defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY NIMBRADOCK_UI_BUILD_DEFINED TRUE)

  if(NOT EXISTS ${ui_dir}/package.json)
    message(FATAL_ERROR "NIMBRADOCK_BUILD_UI is ON but ${ui_dir}/package.json does not exist")
  endif()
  find_program(NIMBRADOCK_NPM npm REQUIRED)

  # Inputs: everything in ui/ except installed packages and build output. Globbed again at every
  # build, so added or removed files trigger a view build too.
  file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${ui_dir}/*)
  set(inputs)
  foreach(child IN LISTS children)
    get_filename_component(name ${child} NAME)
    if(name STREQUAL "node_modules" OR name MATCHES "^dist" OR name STREQUAL "test-results"
       OR name STREQUAL "coverage" OR name MATCHES "^\\.")
      continue()
    endif()
    if(IS_DIRECTORY ${child})
      file(GLOB_RECURSE nested CONFIGURE_DEPENDS ${child}/*)
      list(APPEND inputs ${nested})
    else()
      list(APPEND inputs ${child})
    endif()
  endforeach()

  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DUI_DIR=${ui_dir} -DNPM=${NIMBRADOCK_NPM} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/UiBuildRun.cmake
    DEPENDS ${inputs} ${PROJECT_SOURCE_DIR}/cmake/UiBuildRun.cmake
    COMMENT "Building the view (npm run build in ui/)"
    USES_TERMINAL
    VERBATIM)
  add_custom_target(nimbradock_ui_build DEPENDS ${stamp})
endfunction()
