/*
 * Keeps one game's dialogue with its brains as a bounded log, and builds the short texts that say
 * why a brain lost. Add stamps each line with the milliseconds since construction, the speaker and
 * the kind's character, shortens an overlong text, and passes the line to AddLocked under the
 * mutex. Lines fill a head until it would pass half the cap. Later lines go to a tail whose oldest
 * lines are dropped, so Text gives the start, a note of the cut bytes, and the end. The exit texts
 * wait up to a second for the process before choosing their wording.
 */
#include "players/brain_dialogue.h"

#include "core/text_util.h"
#include "platform/process.h"

namespace korvane {

namespace {

// QuotedAnswer counts this limit in UTF-8 characters, not bytes, so a multibyte character is never
// split.
constexpr std::size_t MaxQuotedAnswer = 80;
constexpr int SignalBase = 128;
// A brain whose output ended has usually exited; a moment is allowed for it to be seen so.
constexpr int ExitWaitMs = 1000;
// A longer line keeps its start: a flood must not push the rest of the dialogue out.
constexpr std::size_t MaxDialogueLine = 4096;

// Whole UTF-8 characters of text, at most limit of them.
std::string_view Utf8Characters(std::string_view text, std::size_t limit)
{
    std::size_t at = 0;
    // Each step takes one lead byte and then skips continuation bytes (top bits 10). For example,
    // "é" stored as two bytes counts as one character.
    for (std::size_t count = 0; at < text.size() && count < limit; ++count) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

} // namespace

BrainDialogue::BrainDialogue(std::size_t cap)
    : m_start(std::chrono::steady_clock::now())
    , m_halfCap(cap / 2)
{
}

void BrainDialogue::Add(std::string_view who, Kind kind, std::string_view text)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - m_start)
                        .count();
    std::string line = StrFormat("%8lld ms  %s %c ", static_cast<long long>(ms),
        std::string(who).c_str(), static_cast<char>(kind));
    if (text.size() > MaxDialogueLine)
        line += std::string(text.substr(0, MaxDialogueLine)) + StrFormat("... (%zu bytes)", text.size());
    else
        line += text;
    line += '\n';
    std::lock_guard guard(m_mutex);
    AddLocked(std::move(line));
}

void BrainDialogue::AddLocked(std::string line)
{
    // Once any line has gone to the tail, the head never grows again, even when a later short line
    // would fit. A single line longer than half the cap goes straight to the tail.
    if (m_tail.empty() && m_head.size() + line.size() <= m_halfCap) {
        m_head += line;
        return;
    }
    m_tailBytes += line.size();
    m_tail.push_back(std::move(line));
    // A line longer than half the cap empties the whole tail, itself included, and only adds to
    // the count of cut bytes.
    while (m_tailBytes > m_halfCap && !m_tail.empty()) {
        m_tailBytes -= m_tail.front().size();
        m_cutBytes += m_tail.front().size();
        m_tail.pop_front();
    }
}

std::string BrainDialogue::Text() const
{
    std::lock_guard guard(m_mutex);
    std::string text = m_head;
    if (m_cutBytes > 0)
        text += StrFormat("... %zu bytes of the dialogue cut here ...\n", m_cutBytes);
    for (const std::string& line : m_tail)
        text += line;
    return text;
}

bool BrainDialogue::Empty() const
{
    std::lock_guard guard(m_mutex);
    return m_head.empty() && m_tail.empty();
}

std::string QuotedAnswer(std::string_view answer)
{
    const std::string_view shown = Utf8Characters(answer, MaxQuotedAnswer);
    return "\"" + std::string(shown) + (shown.size() < answer.size() ? "...\"" : "\"");
}

std::string ExitText(int exitStatus)
{
    // For example, 137 gives "killed by signal 9". A status of 128 itself, or any status above
    // 192, reads as an exit status.
    if (exitStatus > SignalBase && exitStatus < SignalBase + 65)
        return StrFormat("killed by signal %d", exitStatus - SignalBase);
    return StrFormat("exited with status %d", exitStatus);
}

std::string NotStartedText(std::string_view why)
{
    constexpr std::string_view stage = "createprocess: ";
    if (why.substr(0, stage.size()) == stage)
        why.remove_prefix(stage.size());
    return "could not be started: " + std::string(why.empty() ? std::string_view("unknown reason") : why);
}

std::string EndOfOutputText(ChildProcess& process)
{
    int status = 0;
    if (process.WaitForExit(ExitWaitMs, &status))
        return ExitText(status);
    return "closed its output";
}

std::string WriteFailureText(ChildProcess& process, const std::string& error)
{
    int status = 0;
    if (process.WaitForExit(ExitWaitMs, &status))
        return ExitText(status);
    return "stopped reading its input" + (error.empty() ? std::string() : " (" + error + ")");
}

} // namespace korvane
