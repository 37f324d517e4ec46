/*
 * Wraps OpenSSL for the link: HMAC-SHA-256 of data under a key, random nonces, SHA-256 digests of
 * files, lowercase hex text, a byte comparison that does not stop early, and the server's proof
 * over both nonces. A failure of the MAC or of the random source throws, while a file digest that
 * cannot be made comes back as an empty string.
 */
#include "net/link_crypto.h"

#include <fstream>
#include <memory>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <stdexcept>

namespace korvane {

std::string Hmac(std::string_view key, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty key still needs a non-null pointer for HMAC, so a static byte is passed with length
    // 0.
    static const unsigned char none = 0;
    const void* keyBytes = key.empty() ? &none : static_cast<const void*>(key.data());
    // Any result length other than MacSize is also treated as a failure.
    if (!HMAC(EVP_sha256(), keyBytes, int(key.size()),
            reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length)
        || length != MacSize)
        throw std::runtime_error("the keyed MAC cannot be computed");
    return std::string(reinterpret_cast<const char*>(out), length);
}

std::string RandomNonce()
{
    std::string nonce(NonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), int(nonce.size())) != 1)
        throw std::runtime_error("no random bytes for the link's challenge");
    return nonce;
}

std::string FileDigest(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        return {};
    char buffer[65536];
    // Reads in 64 KiB chunks until end of file; the last short read still has its gcount bytes
    // hashed.
    while (file) {
        file.read(buffer, sizeof buffer);
        if (file.gcount() > 0 && EVP_DigestUpdate(context.get(), buffer, std::size_t(file.gcount())) != 1)
            return {};
    }
    if (file.bad())
        return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        return {};
    return HexText(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string HexText(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        // The high nibble comes first, so byte 0xAB becomes "ab" and the text is twice as long as
        // the bytes.
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

bool SameBytes(std::string_view a, std::string_view b)
{
    // CRYPTO_memcmp compares every byte rather than stopping at the first mismatch; unequal sizes
    // return false at once.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string ServerProof(std::string_view secret, std::string_view clientNonce, std::string_view serverNonce)
{
    constexpr std::string_view Label = "korvane link server proof";
    // The MAC covers the label, then the client's nonce, then the server's, so swapping the nonces
    // gives a different proof.
    return Hmac(secret, std::string(Label) + std::string(clientNonce) + std::string(serverNonce));
}

} // namespace korvane
