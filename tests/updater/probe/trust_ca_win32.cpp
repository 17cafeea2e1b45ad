#include "trust_ca_win32.h"

#include <fstream>
#include <sstream>
#include <vector>

// <windows.h> first: the header after it needs its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

std::expected<void, std::string> trust_test_authority(const std::string& pem_file)
{
    std::ifstream in(pem_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    DWORD size = 0;
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size,
            nullptr, nullptr))
        return std::unexpected("not a PEM certificate: " + pem_file);
    std::vector<BYTE> der(size);
    CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
        nullptr, nullptr);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    if (!store)
        return std::unexpected("cannot open the user's root store, error " + std::to_string(GetLastError()));
    const BOOL added = CertAddEncodedCertificateToStore(
        store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    const DWORD error = GetLastError();
    CertCloseStore(store, 0);
    if (!added)
        return std::unexpected("cannot add the authority, error " + std::to_string(error));
    return {};
}
