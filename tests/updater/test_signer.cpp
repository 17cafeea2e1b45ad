#include "test_signer.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gcrypt.h>

#include "imaging/base64.h"
#include "updater/crypto_primitives.h"

namespace nimbradock::updater::testing {
namespace {

struct SexpRelease {
    void operator()(gcry_sexp_t sexp) const noexcept { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpRelease>;

std::vector<std::uint8_t> mpi_bytes(gcry_sexp_t parent, const char* name)
{
    Sexp element(gcry_sexp_find_token(parent, name, 0));
    if (!element)
        throw std::runtime_error(std::string("no ") + name + " in the signature");
    std::size_t size = 0;
    const char* data = gcry_sexp_nth_data(element.get(), 1, &size);
    return { reinterpret_cast<const std::uint8_t*>(data), reinterpret_cast<const std::uint8_t*>(data) + size };
}

Ed25519Signature ed25519_sign(
    const std::array<std::uint8_t, 32>& seed, const Ed25519PublicKey& public_key, std::span<const std::uint8_t> message)
{
    gcry_sexp_t raw = nullptr;
    if (gcry_sexp_build(&raw, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (q %b) (d %b)))",
            static_cast<int>(public_key.size()), public_key.data(), static_cast<int>(seed.size()), seed.data()))
        throw std::runtime_error("cannot build the test key");
    Sexp key(raw);
    if (gcry_sexp_build(&raw, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
            static_cast<int>(message.size()), message.data()))
        throw std::runtime_error("cannot build the message");
    Sexp data(raw);
    if (gcry_pk_sign(&raw, data.get(), key.get()))
        throw std::runtime_error("cannot sign");
    Sexp signature(raw);
    auto r = mpi_bytes(signature.get(), "r");
    auto s = mpi_bytes(signature.get(), "s");
    Ed25519Signature out {};
    if (r.size() != 32 || s.size() != 32)
        throw std::runtime_error("unexpected signature size");
    std::copy(r.begin(), r.end(), out.begin());
    std::copy(s.begin(), s.end(), out.begin() + 32);
    return out;
}

Ed25519PublicKey public_key_of(const std::array<std::uint8_t, 32>& seed)
{
    // Sign once with a key without q: libgcrypt derives it, and answers it with the key.
    gcry_sexp_t raw = nullptr;
    if (gcry_sexp_build(&raw, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))",
            static_cast<int>(seed.size()), seed.data()))
        throw std::runtime_error("cannot build the test key");
    Sexp key(raw);
    gcry_ctx_t context = nullptr;
    if (gcry_mpi_ec_new(&context, key.get(), nullptr))
        throw std::runtime_error("cannot read the test key");
    gcry_mpi_t q = gcry_mpi_ec_get_mpi("q@eddsa", context, 0);
    unsigned int bits = 0;
    const auto* bytes = static_cast<const std::uint8_t*>(gcry_mpi_get_opaque(q, &bits));
    Ed25519PublicKey out {};
    if (bits / 8 != out.size()) {
        gcry_mpi_release(q);
        gcry_ctx_release(context);
        throw std::runtime_error("unexpected public key size");
    }
    std::copy_n(bytes, out.size(), out.begin());
    gcry_mpi_release(q);
    gcry_ctx_release(context);
    return out;
}

std::string base64_of(std::span<const std::uint8_t> bytes)
{
    return imaging::base64_encode(bytes);
}

} // namespace

std::span<const std::uint8_t> bytes_of(std::string_view text)
{
    return { reinterpret_cast<const std::uint8_t*>(text.data()), text.size() };
}

TestSigner::TestSigner(std::uint8_t seed_byte, KeyId key_id)
    : m_key_id(key_id)
{
    Blake2b512 warm_up; // initialises libgcrypt the way the product does
    m_seed.fill(seed_byte);
    m_public = public_key_of(m_seed);
}

std::string TestSigner::configured_public_key() const
{
    std::vector<std::uint8_t> key { 'E', 'd' };
    key.insert(key.end(), m_key_id.begin(), m_key_id.end());
    key.insert(key.end(), m_public.begin(), m_public.end());
    const std::string file
        = "untrusted comment: minisign public key " + key_id_text(m_key_id) + "\n" + base64_of(key) + "\n";
    return base64_of(bytes_of(file));
}

std::string TestSigner::sign(std::span<const std::uint8_t> content, std::string_view trusted_comment) const
{
    Blake2b512 hash;
    hash.update(content);
    const Blake2b512Digest digest = hash.digest();
    return signature_file("ED", ed25519_sign(m_seed, m_public, digest), trusted_comment);
}

std::string TestSigner::sign_legacy(std::span<const std::uint8_t> content, std::string_view trusted_comment) const
{
    return signature_file("Ed", ed25519_sign(m_seed, m_public, content), trusted_comment);
}

std::string TestSigner::signature_file(
    std::string_view algorithm, const Ed25519Signature& signature, std::string_view trusted_comment) const
{
    std::vector<std::uint8_t> line(algorithm.begin(), algorithm.end());
    line.insert(line.end(), m_key_id.begin(), m_key_id.end());
    line.insert(line.end(), signature.begin(), signature.end());
    std::vector<std::uint8_t> commented(signature.begin(), signature.end());
    commented.insert(commented.end(), trusted_comment.begin(), trusted_comment.end());
    const Ed25519Signature comment_signature = ed25519_sign(m_seed, m_public, commented);
    return "untrusted comment: test signature\n" + base64_of(line)
        + "\ntrusted comment: " + std::string(trusted_comment) + "\n" + base64_of(comment_signature) + "\n";
}

std::string TestSigner::release_comment(std::string_view version, std::string_view platform)
{
    return "timestamp:1700000000\tfile:release\tversion:" + std::string(version)
        + "\tplatform:" + std::string(platform);
}

} // namespace nimbradock::updater::testing
