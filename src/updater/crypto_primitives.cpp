#include "updater/crypto_primitives.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include <gcrypt.h>

namespace nimbradock::updater {
namespace {

// libgcrypt wants its version check before any other call, once per process.
void initialise_gcrypt()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (!gcry_check_version(GCRYPT_VERSION))
            throw std::runtime_error("libgcrypt is older than the version the program was built with");
        // Only public-key verification and hashing are used: no secrets, so no secure memory.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    });
}

struct SexpRelease {
    void operator()(gcry_sexp_t sexp) const noexcept { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpRelease>;

Sexp build(const char* format, const void* first, int first_size, const void* second = nullptr, int second_size = 0)
{
    gcry_sexp_t sexp = nullptr;
    gcry_error_t error = second ? gcry_sexp_build(&sexp, nullptr, format, first_size, first, second_size, second)
                                : gcry_sexp_build(&sexp, nullptr, format, first_size, first);
    return Sexp(error ? nullptr : sexp);
}

} // namespace

struct Blake2b512::State {
    gcry_md_hd_t handle = nullptr;
};

Blake2b512::Blake2b512()
    : m_state(std::make_unique<State>())
{
    initialise_gcrypt();
    if (gcry_md_open(&m_state->handle, GCRY_MD_BLAKE2B_512, 0) != 0)
        throw std::runtime_error("libgcrypt cannot hash with BLAKE2b-512");
}

Blake2b512::~Blake2b512()
{
    gcry_md_close(m_state->handle);
}

void Blake2b512::update(std::span<const std::uint8_t> bytes)
{
    gcry_md_write(m_state->handle, bytes.data(), bytes.size());
}

Blake2b512Digest Blake2b512::digest()
{
    Blake2b512Digest digest {};
    const unsigned char* result = gcry_md_read(m_state->handle, GCRY_MD_BLAKE2B_512);
    std::copy_n(result, digest.size(), digest.begin());
    return digest;
}

bool ed25519_verify(
    const Ed25519PublicKey& key, std::span<const std::uint8_t> message, const Ed25519Signature& signature)
{
    if (message.size() > kMaxEd25519MessageBytes)
        return false;
    initialise_gcrypt();
    Sexp public_key
        = build("(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))", key.data(), static_cast<int>(key.size()));
    // EdDSA hashes the message itself (SHA-512 inside Ed25519): the value is the whole message.
    Sexp data
        = build("(data (flags eddsa) (hash-algo sha512) (value %b))", message.data(), static_cast<int>(message.size()));
    Sexp signature_value = build("(sig-val (eddsa (r %b) (s %b)))", signature.data(), 32, signature.data() + 32, 32);
    if (!public_key || !data || !signature_value)
        return false;
    return gcry_pk_verify(signature_value.get(), data.get(), public_key.get()) == 0;
}

} // namespace nimbradock::updater
