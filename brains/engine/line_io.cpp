/*
 * Carries protocol text between the brain and its organiser over stdio streams: LineReader builds
 * lines byte by byte, and LineWriter adds the chosen line end and flushes each write.
 */
#include "line_io.h"

namespace korvane::brain {

LineReader::LineReader(std::FILE* input)
    : m_input(input)
{
}

std::optional<std::string> LineReader::next()
{
    std::string line;
    for (;;) {
        const int c = std::getc(m_input);
        // A last line without a line end is still returned; the next call then meets EOF at once
        // and gives nothing.
        if (c == EOF) {
            if (line.empty())
                return std::nullopt;
            return line;
        }
        // CR LF ends the line at the CR; the LF then finds an empty line and is skipped.
        if (c == '\r' || c == '\n') {
            if (!line.empty())
                return line;
            continue;
        }
        // Bytes past the cap are dropped, so they do not start a new line.
        if (line.size() < kMaxLine)
            line.push_back(static_cast<char>(c));
    }
}

LineWriter::LineWriter(std::FILE* output, LineEnding ending)
    : m_output(output)
    , m_ending(ending)
{
}

void LineWriter::writeLine(const std::string& text)
{
    switch (m_ending) {
    case LineEnding::CrLf:
        writeRaw(text + "\r\n");
        break;
    case LineEnding::Lf:
        writeRaw(text + "\n");
        break;
    case LineEnding::Cr:
        writeRaw(text + "\r");
        break;
    }
}

void LineWriter::writeRaw(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), m_output);
    std::fflush(m_output);
}

bool LineWriter::failed() const
{
    return std::ferror(m_output) != 0;
}

} // namespace korvane::brain
