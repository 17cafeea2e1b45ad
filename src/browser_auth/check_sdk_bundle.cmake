# Checks the identity SDK bundle before it is embedded and copies it next to the build.
# The page inlines the bundle inside a <script> element, which ends at the first "</script"
# and changes its parsing at "<!--"; a bundle with either is refused rather than patched.
# Usage: cmake -DINPUT=bundle.js -DOUTPUT=copy.js -P check_sdk_bundle.cmake
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "identity SDK bundle not found: ${INPUT}\n"
                      "Build it with: cd ui && npm ci && npm run build:auth")
endif()
file(READ "${INPUT}" bundle)
string(TOLOWER "${bundle}" lowered)
foreach(marker "</script" "<!--")
  string(FIND "${lowered}" "${marker}" found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "${INPUT} contains \"${marker}\" at byte ${found}; it cannot be inlined in a <script> element")
  endif()
endforeach()
file(COPY_FILE "${INPUT}" "${OUTPUT}" ONLY_IF_DIFFERENT)
