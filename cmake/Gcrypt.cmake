# libgcrypt (with libgpg-error) as the imported target nimbradock::gcrypt: from pkg-config on
# Linux; on Windows the static archives of Debian's MinGW-w64 packages, so the program imports
# no DLL of theirs.
if(TARGET nimbradock::gcrypt)
  return()
endif()
if(WIN32)
  find_path(NIMBRADOCK_GCRYPT_INCLUDE gcrypt.h REQUIRED)
  find_library(NIMBRADOCK_GCRYPT_ARCHIVE NAMES libgcrypt.a REQUIRED)
  find_library(NIMBRADOCK_GPG_ERROR_ARCHIVE NAMES libgpg-error.a REQUIRED)
  add_library(nimbradock::gcrypt INTERFACE IMPORTED GLOBAL)
  set_target_properties(nimbradock::gcrypt PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES ${NIMBRADOCK_GCRYPT_INCLUDE}
    INTERFACE_LINK_LIBRARIES "${NIMBRADOCK_GCRYPT_ARCHIVE};${NIMBRADOCK_GPG_ERROR_ARCHIVE};ws2_32")
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(nimbradock_libgcrypt REQUIRED IMPORTED_TARGET GLOBAL libgcrypt)
  add_library(nimbradock::gcrypt ALIAS PkgConfig::nimbradock_libgcrypt)
endif()
