#pragma once

// The link's cryptography, from OpenSSL: keyed MACs (HMAC-SHA256), random nonces, file digests
// (SHA-256) and a comparison that takes the same time whatever differs.

#include <string>
#include <string_view>

namespace korvane {

constexpr std::size_t MacSize = 32;
constexpr std::size_t NonceSize = 16;

// HMAC-SHA256 of data under key: MacSize raw bytes.
std::string Hmac(std::string_view key, std::string_view data);
// NonceSize bytes from the system's random source; throws when none can be had.
std::string RandomNonce();
// SHA-256 of a file's bytes in lower-case hex; empty when the file cannot be read.
std::string FileDigest(const std::string& path);
std::string HexText(std::string_view bytes);
bool SameBytes(std::string_view a, std::string_view b);
// The server's answer to a client's challenge: a MAC under the secret of both nonces.
std::string ServerProof(std::string_view secret, std::string_view clientNonce, std::string_view serverNonce);

} // namespace korvane
