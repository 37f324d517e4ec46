#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

// An INI profile file (state file, settings) kept in memory as its lines and saved as a whole.
// It writes and accepts the text of the classic profile-file functions: names compare without
// regard to ASCII case, replaced values stay on their line, lines it does not understand are
// kept. Names and values are UTF-8 in memory and CP1250 on disk. Used by one thread at a time.
class IniFile {
public:
    explicit IniFile(std::string path);

    const std::string& path() const { return m_path; }

    // A missing file gives an empty profile; false only when an existing file cannot be read,
    // and then the content in memory is left as it was.
    bool Load();
    // Takes the profile from UTF-8 text already read (of this path or any other), as Load
    // takes it from the file.
    void LoadText(std::string_view text);
    // Replaces the file atomically with Text() in CP1250; throws FileWriteError.
    void Save() const;
    // The UTF-8 text that Save writes, lines ended by CR LF.
    std::string Text() const;

    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);
    void WriteFloat(std::string_view section, std::string_view key, double value);
    // Removes the section with all its lines.
    void EraseSection(std::string_view section);
    // Removes one key of a section; nothing happens when it is not there.
    void DeleteKey(std::string_view section, std::string_view key);

    // Trimmed of blanks; a value enclosed in matching double or single quotes loses them.
    std::string ReadString(
        std::string_view section, std::string_view key, std::string_view def) const;
    // Decimal with an optional sign, or hexadecimal after "0x" or "$"; anything else gives def.
    int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
    bool ReadBool(std::string_view section, std::string_view key, bool def) const;
    // Accepts only "." as the decimal separator; text that does not parse completely gives def.
    double ReadFloat(std::string_view section, std::string_view key, double def) const;

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    // Key names of the section in file order.
    std::vector<std::string> ReadSection(std::string_view section) const;

    // The text forms of numbers, shared with anyone who needs the same spelling.
    static std::string FormatFloat(double value);
    static bool ParseInteger(std::string_view text, int32_t& value);
    static bool ParseFloat(std::string_view text, double& value);

private:
    enum class LineKind { Other, Section, Key };
    struct Line {
        LineKind kind;
        std::string text; // the line as it stands in the file
        std::string name; // section or key name
        std::string value; // raw text after "=" of a key line
    };

    static Line ParseLine(std::string text);
    // Index of the section's header line, or npos.
    size_t FindSection(std::string_view section) const;
    // One past the last line that belongs to the section whose header is at `header`.
    size_t SectionEnd(size_t header) const;
    size_t FindKey(std::string_view section, std::string_view key) const;
    const std::string* FindValue(std::string_view section, std::string_view key) const;

    std::string m_path;
    std::vector<Line> m_lines;
};

} // namespace korvane
