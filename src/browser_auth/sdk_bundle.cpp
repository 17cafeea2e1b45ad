#include "browser_auth/sdk_bundle.h"

// The bundle's bytes are assembled straight into read-only data; the build passes the path of a
// checked copy as NIMBRADOCK_SDK_BUNDLE_PATH and recompiles this file when it changes.
#ifndef NIMBRADOCK_SDK_BUNDLE_PATH
#error "NIMBRADOCK_SDK_BUNDLE_PATH must name the identity SDK bundle"
#endif

#if defined(_WIN32)
#define NIMBRADOCK_RODATA_SECTION ".section .rdata,\"dr\"\n"
#define NIMBRADOCK_END_SECTION ".text\n"
#else
#define NIMBRADOCK_RODATA_SECTION ".pushsection .rodata\n"
#define NIMBRADOCK_END_SECTION ".popsection\n"
#endif

// clang-format off
asm(NIMBRADOCK_RODATA_SECTION
    ".balign 16\n"
    ".globl nimbradock_sdk_bundle_begin\n"
    "nimbradock_sdk_bundle_begin:\n"
    ".incbin \"" NIMBRADOCK_SDK_BUNDLE_PATH "\"\n"
    ".globl nimbradock_sdk_bundle_end\n"
    "nimbradock_sdk_bundle_end:\n"
    ".byte 0\n"
    NIMBRADOCK_END_SECTION);
// clang-format on

extern "C" const char nimbradock_sdk_bundle_begin[];
extern "C" const char nimbradock_sdk_bundle_end[];

namespace nimbradock::browser_auth {

std::string_view embedded_sdk_script() noexcept
{
    return std::string_view(
        nimbradock_sdk_bundle_begin, static_cast<std::size_t>(nimbradock_sdk_bundle_end - nimbradock_sdk_bundle_begin));
}

} // namespace nimbradock::browser_auth
