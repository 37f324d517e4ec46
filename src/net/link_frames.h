#pragma once

// The framing of the tournament link. A client opens with the greeting line, then both sides
// send frames: the payload's length (4 bytes, little-endian), its kind (1 byte), the payload
// and a keyed MAC (HMAC-SHA256) over the sender's side, the frame's sequence number, kind,
// length and payload. The client's hello is sealed with a key from the shared secret alone;
// every later frame with the session's key, made from the secret and both sides' nonces, so a
// frame of another session or one sent again does not pass.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

constexpr std::string_view LinkGreeting = "KORVANE-LINK 1\n";
constexpr std::size_t FrameHeaderSize = 5;
// Records and dialogue logs of a whole match fit well below this.
constexpr std::size_t MaxFramePayload = 32 * 1024 * 1024;

enum class FrameKind : std::uint8_t {
    Hello = 1, // client: its nonce, whether it has a match to report first, its name
    Challenge = 2, // server: its nonce
    Agreement = 3, // client: what must agree with the server
    Welcome = 4, // server: the agreement holds
    Refusal = 5, // either side: why it ends the link
    Deal = 6, // server: the pair message "i,j"
    Report = 7, // client: a match's result record and its records
    // client: still playing; one sent just before a report carries the figures of its games
    // (GameFigures), which older servers read past
    Heartbeat = 8,
    End = 9, // server: no pair is left
    CallOff = 10, // server: the work "i,j" or "i,j,k" is settled or decided; its games are left
    GamePairReport = 11, // client: a game pair's number (4 bytes) and its report as Report's
    // Sent only between peers that offer them: the server's welcome says "ahead".
    Ahead = 12, // client: it holds one more piece of work dealt ahead, to start when its current one ends
    Settled = 13, // server: the report of the work "i,j" or "i,j,k" is taken or dropped; it is not sent again
};

// The welcome's word for a server that deals work ahead and says when a report is settled.
constexpr std::string_view AheadOffer = "ahead";

struct Frame {
    FrameKind kind = FrameKind::Hello;
    std::string payload;
};

class FrameChannel {
public:
    FrameChannel(bool serverSide, std::string secret);

    // The session's key, from both nonces.
    void StartSession(std::string_view clientNonce, std::string_view serverNonce);
    std::string Seal(FrameKind kind, std::string_view payload);

    enum class Result { Incomplete, Complete, Bad, Unproved };
    // Takes one frame off the front of buffer; Bad (with a reason) for a frame over the size
    // limit or of an unknown kind; Unproved (with a reason, and the frame as it came) for a
    // whole frame whose MAC fails.
    Result Open(std::string& buffer, Frame& frame, std::string& problem);

private:
    std::string mac(char side, std::uint64_t sequence, FrameKind kind, std::string_view payload) const;

    bool m_serverSide;
    std::string m_secret;
    std::string m_key;
    std::uint64_t m_sent = 0;
    std::uint64_t m_received = 0;
};

} // namespace korvane
