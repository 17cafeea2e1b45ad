#include "trust_ca_win32.h"

#include <fstream>
#include <sstream>
#include <vector>

// <windows.h> first: the header after it needs its types.
// clang-format off
#include <windows.h>
#include <wincrypt.h>
// clang-format on

namespace {

std::expected<std::vector<BYTE>, std::string> read_certificate(const std::string& pem_file)
{
    std::ifstream in(pem_file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string pem = text.str();
    DWORD size = 0;
    if (!CryptStringToBinaryA(
            pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, nullptr, &size, nullptr, nullptr))
        return std::unexpected("not a PEM certificate: " + pem_file);
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(), &size,
            nullptr, nullptr))
        return std::unexpected("not a PEM certificate: " + pem_file);
    der.resize(size);
    return der;
}

struct UserRootStore {
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"ROOT");
    UserRootStore() = default;
    UserRootStore(const UserRootStore&) = delete;
    UserRootStore& operator=(const UserRootStore&) = delete;
    ~UserRootStore()
    {
        if (store)
            CertCloseStore(store, 0);
    }
};

} // namespace

std::expected<void, std::string> trust_test_authority(const std::string& pem_file)
{
    auto der = read_certificate(pem_file);
    if (!der)
        return std::unexpected(der.error());
    UserRootStore root;
    if (!root.store)
        return std::unexpected("cannot open the user's root store, error " + std::to_string(GetLastError()));
    if (!CertAddEncodedCertificateToStore(root.store, X509_ASN_ENCODING, der->data(), static_cast<DWORD>(der->size()),
            CERT_STORE_ADD_REPLACE_EXISTING, nullptr))
        return std::unexpected("cannot add the authority, error " + std::to_string(GetLastError()));
    return {};
}

std::expected<void, std::string> distrust_test_authority(const std::string& pem_file)
{
    auto der = read_certificate(pem_file);
    if (!der)
        return std::unexpected(der.error());
    PCCERT_CONTEXT wanted
        = CertCreateCertificateContext(X509_ASN_ENCODING, der->data(), static_cast<DWORD>(der->size()));
    if (!wanted)
        return std::unexpected("not a certificate: " + pem_file);
    UserRootStore root;
    PCCERT_CONTEXT found = root.store
        ? CertFindCertificateInStore(root.store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, wanted, nullptr)
        : nullptr;
    CertFreeCertificateContext(wanted);
    // CertDeleteCertificateFromStore frees the context it is given, whatever it answers.
    if (found && !CertDeleteCertificateFromStore(found))
        return std::unexpected("cannot remove the authority, error " + std::to_string(GetLastError()));
    return {};
}
