# Build-time half of UiBuild.cmake (run with cmake -P): installs the view's packages when the
# lock file changed and builds the view. Inputs: UI_DIR, NPM, STAMP.

set(lock ${UI_DIR}/package-lock.json)
if(NOT EXISTS ${lock})
  message(FATAL_ERROR "${lock} is missing: the view is installed only from its committed lock file")
endif()
# npm records what it installed in node_modules/.package-lock.json; a lock file newer than that
# record (or no record) means node_modules does not match the lock any more.
set(installed ${UI_DIR}/node_modules/.package-lock.json)
if(NOT EXISTS ${installed} OR ${lock} IS_NEWER_THAN ${installed})
  message(STATUS "ui: npm ci (node_modules missing or older than package-lock.json)")
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${UI_DIR} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "ui: npm ci failed (${rc})")
  endif()
endif()

execute_process(COMMAND ${NPM} run build WORKING_DIRECTORY ${UI_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ui: npm run build failed (${rc})")
endif()
if(NOT EXISTS ${UI_DIR}/dist/index.html)
  message(FATAL_ERROR "ui: the build wrote no ${UI_DIR}/dist/index.html")
endif()
file(TOUCH ${STAMP})
