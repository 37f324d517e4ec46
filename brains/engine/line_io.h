#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace korvane::brain {

// Reads the organiser's commands one line at a time. CR LF, LF and CR alone all end a line and
// empty lines are skipped; a line longer than the cap keeps its first kMaxLine bytes. Used by the
// brain's only thread.
class LineReader {
public:
    static constexpr std::size_t kMaxLine = 65536;

    explicit LineReader(std::FILE* input);

    // The next non-empty line, or nothing at the end of the input.
    std::optional<std::string> next();

private:
    std::FILE* m_input;
};

enum class LineEnding { CrLf, Lf, Cr };

// Writes answers, each flushed at once so the organiser never waits for a buffer. Used by the
// brain's only thread.
class LineWriter {
public:
    LineWriter(std::FILE* output, LineEnding ending);

    void writeLine(const std::string& text);
    void writeRaw(const std::string& text); // no line end; flushed
    bool failed() const; // the reader is gone

private:
    std::FILE* m_output;
    LineEnding m_ending;
};

} // namespace korvane::brain
