/*
 * Builds and checks the link's frames. Seal writes a little-endian payload length, a kind byte,
 * the payload and a MAC. Open takes one such frame off the front of a receive buffer and checks
 * its MAC. The key is first a MAC of a fixed label under the secret; StartSession replaces it with
 * one bound to both nonces, so frames sealed under the hello key no longer verify after the
 * switch. Separate sent and received counters go into every MAC, so each side must open frames in
 * exactly the order the other sealed them.
 */
#include "net/link_frames.h"

#include "core/text_util.h"
#include "net/link_crypto.h"

namespace korvane {

namespace {

// Distinct labels keep the hello key and the session key apart although both come from the same
// secret.
constexpr std::string_view HelloKeyLabel = "korvane link hello";
constexpr std::string_view SessionKeyLabel = "korvane link session";

// Writes the low `bytes` bytes of value, least significant first: 0x0102 with 4 bytes gives 02 01
// 00 00.
void PutLe(std::string& out, std::uint64_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out += char((value >> (8 * k)) & 0xff);
}

// Reads the first four bytes as little-endian; the caller must make sure four exist, as Open does
// by checking FrameHeaderSize first.
std::uint32_t GetLe32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | std::uint8_t(bytes[k]);
    return value;
}

// Relies on the kinds being numbered without gaps from Hello to Settled.
bool KnownKind(std::uint8_t kind)
{
    return kind >= std::uint8_t(FrameKind::Hello) && kind <= std::uint8_t(FrameKind::Settled);
}

} // namespace

FrameChannel::FrameChannel(bool serverSide, std::string secret)
    : m_serverSide(serverSide)
    , m_secret(std::move(secret))
    , m_key(Hmac(m_secret, HelloKeyLabel))
{
}

void FrameChannel::StartSession(std::string_view clientNonce, std::string_view serverNonce)
{
    m_key = Hmac(m_secret, std::string(SessionKeyLabel) + std::string(clientNonce) + std::string(serverNonce));
}

std::string FrameChannel::mac(char side, std::uint64_t sequence, FrameKind kind, std::string_view payload) const
{
    // The side letter is the sender's, so a frame echoed back to its own sender fails; the
    // sequence number makes a repeated or reordered frame fail.
    std::string data(1, side);
    PutLe(data, sequence, 8);
    data += char(kind);
    PutLe(data, payload.size(), 4);
    data += payload;
    return Hmac(m_key, data);
}

std::string FrameChannel::Seal(FrameKind kind, std::string_view payload)
{
    std::string bytes;
    PutLe(bytes, payload.size(), 4);
    bytes += char(kind);
    bytes += payload;
    // The counter is used and then advanced, so the first frame sealed goes out with sequence 0.
    bytes += mac(m_serverSide ? 'S' : 'C', m_sent++, kind, payload);
    return bytes;
}

FrameChannel::Result FrameChannel::Open(std::string& buffer, Frame& frame, std::string& problem)
{
    // Nothing is consumed on Incomplete; the caller appends more bytes and calls again.
    if (buffer.size() < FrameHeaderSize)
        return Result::Incomplete;
    const std::size_t length = GetLe32(buffer);
    const std::uint8_t kind = std::uint8_t(buffer[4]);
    // Length and kind are judged from the header alone, so a bad header is refused without waiting
    // for up to MaxFramePayload bytes.
    if (length > MaxFramePayload) {
        problem = StrFormat("a message of %zu bytes, over the limit of %zu", length, MaxFramePayload);
        return Result::Bad;
    }
    if (!KnownKind(kind)) {
        problem = StrFormat("a message of unknown kind %d", int(kind));
        return Result::Bad;
    }
    // A payload of 10 bytes needs 5 + 10 + 32 = 47 buffered bytes.
    if (buffer.size() < FrameHeaderSize + length + MacSize)
        return Result::Incomplete;
    frame.kind = FrameKind(kind);
    frame.payload = buffer.substr(FrameHeaderSize, length);
    const std::string_view received(buffer.data() + FrameHeaderSize + length, MacSize);
    // Expects the other end's side letter and the count of frames opened so far.
    if (!SameBytes(received, mac(m_serverSide ? 'C' : 'S', m_received, frame.kind, frame.payload))) {
        problem = "a message whose MAC fails (another secret, a changed or a replayed message)";
        // On Unproved the buffer and m_received stay as they were, while frame already holds the
        // kind and payload as received.
        return Result::Unproved;
    }
    ++m_received;
    buffer.erase(0, FrameHeaderSize + length + MacSize);
    return Result::Complete;
}

} // namespace korvane
