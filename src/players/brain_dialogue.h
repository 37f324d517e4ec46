#pragma once

// The dialogue of one game with its brains, kept in memory while the game runs: every line sent
// to a brain and received from it, what it wrote to its standard error, and how it ended, each
// with the time in ms from the game's start. Written beside the record of a game a brain lost
// by a fault, so that the user can see why. Also the short texts that say why a brain lost.
// Any thread.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

namespace korvane {

// A game's dialogue beyond this is cut in the middle: its start and its end are what explain a
// fault.
constexpr std::size_t DialogueCap = 256 * 1024;

class BrainDialogue {
public:
    enum class Kind : char { Sent = '>', Received = '<', Stderr = '!', Event = '=' };

    explicit BrainDialogue(std::size_t cap = DialogueCap);

    // One line of who (the side and its brain) with the time since this dialogue was made.
    void Add(std::string_view who, Kind kind, std::string_view text);
    // The lines in order, one per text line; the middle replaced by a note when over the cap.
    std::string Text() const;
    bool Empty() const;

private:
    void AddLocked(std::string line);

    const std::chrono::steady_clock::time_point m_start;
    const std::size_t m_halfCap;
    mutable std::mutex m_mutex;
    std::string m_head;
    std::deque<std::string> m_tail;
    std::size_t m_tailBytes = 0;
    std::size_t m_cutBytes = 0;
};

class ChildProcess;

// Texts of why a brain lost.
inline constexpr const char* StartErrorPrefix = "Brain error at start: ";
inline constexpr std::string_view NoAnswerInTime = "no answer in time";
inline constexpr std::string_view LineTooLong = "output line longer than 1 MiB";
// "could not be started: " and the reason (the stage's name in front of it left out).
std::string NotStartedText(std::string_view why);
// A brain whose output ended: how it exited, when it does so within a moment.
std::string EndOfOutputText(ChildProcess& process);
// A brain that could not be written to: how it exited, or the system's reason.
std::string WriteFailureText(ChildProcess& process, const std::string& error);
// An answer as the user sees it: in double quotes, cut at 80 characters with "..." after.
std::string QuotedAnswer(std::string_view answer);
// "exited with status N" or, for a status of 128 + S, "killed by signal S".
std::string ExitText(int exitStatus);

} // namespace korvane
