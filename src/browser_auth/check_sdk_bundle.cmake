# Checks the identity SDK bundle before it is embedded and copies it next to the build.
# The page inlines the bundle inside a <script> element, which ends at the first "</script"
# and changes its parsing at "<!--"; a bundle with either is refused rather than patched. So is
# one with a carriage return: the browser's parser turns it into a line feed before it hashes
# the script, and the digest taken from the file would no longer allow it.
# Usage: cmake -DINPUT=bundle.js -DOUTPUT=copy.js -P check_sdk_bundle.cmake
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "identity SDK bundle not found: ${INPUT}\n"
                      "Build it with: cd ui && npm ci && npm run build:auth")
endif()
file(READ "${INPUT}" bundle)
string(TOLOWER "${bundle}" lowered)
foreach(marker "</script" "<!--" "\r")
  string(FIND "${lowered}" "${marker}" found)
  if(NOT found EQUAL -1)
    string(REPLACE "\r" "\\r" shown "${marker}")
    message(FATAL_ERROR "${INPUT} contains \"${shown}\" at byte ${found}; it cannot be inlined in a <script> element")
  endif()
endforeach()
file(COPY_FILE "${INPUT}" "${OUTPUT}" ONLY_IF_DIFFERENT)
