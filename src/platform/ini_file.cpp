/*
 * Holds an INI profile as a vector of parsed lines, each keeping its original text and, for
 * headers and key lines, a trimmed name and the raw value. Load reads CP1250 bytes and LoadText
 * classifies each line through ParseLine; Text joins the lines and Save writes them back in
 * CP1250. Every lookup scans linearly: FindSection takes the first header matching without regard
 * to ASCII case, SectionEnd runs to the next header, and FindKey searches only that span, so a
 * later duplicate section or key is never read. Writes rebuild one key line or insert new lines,
 * leaving every other line as it was.
 */
#include "platform/ini_file.h"

#include "platform/codepage.h"
#include "platform/text_file.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace korvane {
namespace {

constexpr size_t npos = std::string::npos;
// General format switches to the exponent form outside 1E-5 <= |x| < 1E15.
constexpr int kSignificantDigits = 15;
// Exponents from this value up to kSignificantDigits - 1 print in plain form.
constexpr int kSmallestPlainExponent = -4;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Strips only spaces and tabs; CR, LF and other whitespace stay.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only ASCII letters fold, so bytes of multi-byte UTF-8 characters must match exactly.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

// A line break inside a name or value would split it into lines of a different meaning.
std::string SingleLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return line;
}

// Empty text fails, so a bare sign, "0x" or "$" is rejected.
bool IsDigits(std::string_view text, bool hex)
{
    if (text.empty())
        return false;
    for (char c : text) {
        bool digit
            = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
        if (!digit)
            return false;
    }
    return true;
}

// Mantissa digits without trailing zeros and the decimal exponent of a finite non-zero value,
// rounded to the significant digits of the general format.
void Decompose(double value, std::string& digits, int& exponent)
{
    char buffer[64];
    // Scientific form with 14 digits after the point gives 15 significant digits. For example,
    // 1234.5 gives "1.23450000000000e+03", which yields digits "12345" and exponent 3.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
        std::chars_format::scientific, kSignificantDigits - 1);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    size_t e = text.find('e');
    std::string_view exponentText = text.substr(e + 1);
    // to_chars always writes a sign in the exponent, and integer from_chars does not accept a
    // leading '+'.
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    digits.clear();
    for (char c : text.substr(0, e)) {
        if (c != '.')
            digits += c;
    }
    // At least one digit is kept.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

} // namespace

IniFile::IniFile(std::string path)
    : m_path(std::move(path))
{
}

bool IniFile::Load()
{
    std::string bytes;
    if (!ReadFileBytes(m_path, bytes)) {
        // A directory or an unreadable file at the path fails without touching m_lines; only a
        // path where nothing exists gives an empty profile.
        if (FileExists(m_path) || DirectoryExists(m_path))
            return false;
        m_lines.clear();
        return true;
    }
    LoadText(Cp1250ToUtf8(bytes));
    return true;
}

void IniFile::LoadText(std::string_view text)
{
    // The lines are built aside, so an exception part way leaves the previous profile in place.
    std::vector<Line> lines;
    for (std::string& line : SplitLines(text))
        lines.push_back(ParseLine(std::move(line)));
    m_lines = std::move(lines);
}

void IniFile::Save() const
{
    WriteFileAtomically(m_path, Utf8ToCp1250(Text()));
}

std::string IniFile::Text() const
{
    std::string text;
    for (const Line& line : m_lines) {
        text += line.text;
        // Every line gets CR LF, the last one included.
        text += "\r\n";
    }
    return text;
}

// A trimmed line starting with '[' is a header named by the trimmed text up to the first ']', with
// anything after that ignored. A line without ']' is Other. A key line needs '=' after at least
// one character and must not start with ';'. Its value keeps the blanks after '=': "  Speed = 3 "
// gives name "Speed" and value " 3".
IniFile::Line IniFile::ParseLine(std::string text)
{
    std::string_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == '[') {
        size_t close = trimmed.find(']');
        if (close == npos)
            return { LineKind::Other, std::move(text), {}, {} };
        std::string name(Trim(trimmed.substr(1, close - 1)));
        return { LineKind::Section, std::move(text), std::move(name), {} };
    }
    size_t equals = trimmed.find('=');
    if (trimmed.empty() || trimmed.front() == ';' || equals == npos || equals == 0)
        return { LineKind::Other, std::move(text), {}, {} };
    std::string name(Trim(trimmed.substr(0, equals)));
    std::string value(trimmed.substr(equals + 1));
    return { LineKind::Key, std::move(text), std::move(name), std::move(value) };
}

size_t IniFile::FindSection(std::string_view section) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == LineKind::Section && SameName(m_lines[i].name, section))
            return i;
    }
    return npos;
}

size_t IniFile::SectionEnd(size_t header) const
{
    // Lines before the first header belong to no section, so no lookup reaches them.
    size_t end = header + 1;
    while (end < m_lines.size() && m_lines[end].kind != LineKind::Section)
        ++end;
    return end;
}

size_t IniFile::FindKey(std::string_view section, std::string_view key) const
{
    size_t header = FindSection(section);
    if (header == npos)
        return npos;
    size_t end = SectionEnd(header);
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == LineKind::Key && SameName(m_lines[i].name, key))
            return i;
    }
    return npos;
}

const std::string* IniFile::FindValue(std::string_view section, std::string_view key) const
{
    size_t index = FindKey(section, key);
    return index == npos ? nullptr : &m_lines[index].value;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    // The key is trimmed, but the value only loses its line breaks, so blanks around it are
    // written.
    std::string keyName = SingleLine(Trim(key));
    std::string text = SingleLine(value);
    size_t index = FindKey(section, keyName);
    if (index != npos) {
        Line& line = m_lines[index];
        // The rebuilt text keeps the name's spelling from the file but drops the spacing around
        // '=': "Speed = 3" written with "5" becomes "Speed=5".
        line.text = line.name + "=" + text;
        line.value = std::move(text);
        return;
    }
    Line keyLine { LineKind::Key, keyName + "=" + text, keyName, text };
    size_t header = FindSection(section);
    // A new section is appended at the file's end with its key right after it.
    if (header == npos) {
        std::string sectionName = SingleLine(Trim(section));
        m_lines.push_back({ LineKind::Section, "[" + sectionName + "]", sectionName, {} });
        m_lines.push_back(std::move(keyLine));
        return;
    }
    // After the last key, so that comments and blank lines closing the section stay last.
    size_t insertAt = header + 1;
    size_t end = SectionEnd(header);
    // In a section without keys, insertAt stays just after the header.
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == LineKind::Key)
            insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(keyLine));
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value)
{
    // Plain decimal, which ParseInteger reads back.
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    // ReadBool takes any non-zero integer as true.
    WriteString(section, key, value ? "1" : "0");
}

void IniFile::WriteFloat(std::string_view section, std::string_view key, double value)
{
    WriteString(section, key, FormatFloat(value));
}

void IniFile::EraseSection(std::string_view section)
{
    // Every copy goes: erasing only the first would bring a later duplicate into view.
    for (size_t header = FindSection(section); header != npos; header = FindSection(section)) {
        auto first = m_lines.begin() + static_cast<std::ptrdiff_t>(header);
        // The span runs to the next header, so the section's trailing comments and blank lines go
        // as well.
        m_lines.erase(first, m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header)));
    }
}

void IniFile::DeleteKey(std::string_view section, std::string_view key)
{
    // Only the first matching key of the first matching section is removed; duplicates remain.
    size_t index = FindKey(section, Trim(key));
    if (index != npos)
        m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string IniFile::ReadString(
    std::string_view section, std::string_view key, std::string_view def) const
{
    const std::string* raw = FindValue(section, key);
    if (raw == nullptr)
        return std::string(def);
    // Quotes go only when both ends hold the same quote character. For example, " \" a \" " gives
    // " a ", while a lone quote stays.
    std::string_view value = Trim(*raw);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
        && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const
{
    int32_t value;
    // ReadString trims and unquotes first, so "\"12\"" reads as 12.
    if (!ValueExists(section, key) || !ParseInteger(ReadString(section, key, {}), value))
        return def;
    return value;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const
{
    // The default becomes 1 or 0, so an unparseable value keeps it, while "2" or "-1" reads as
    // true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::ReadFloat(std::string_view section, std::string_view key, double def) const
{
    double value;
    // "1,5" fails to parse and gives def.
    if (!ValueExists(section, key) || !ParseFloat(ReadString(section, key, {}), value))
        return def;
    return value;
}

bool IniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != npos;
}

bool IniFile::ValueExists(std::string_view section, std::string_view key) const
{
    return FindKey(section, key) != npos;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    size_t header = FindSection(section);
    if (header == npos)
        return keys;
    size_t end = SectionEnd(header);
    // Duplicate key names are listed once for each line.
    for (size_t i = header + 1; i < end; ++i) {
        if (m_lines[i].kind == LineKind::Key)
            keys.push_back(m_lines[i].name);
    }
    return keys;
}

std::string IniFile::FormatFloat(double value)
{
    // ParseFloat does not accept these words, so such values read back as the default.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    // Negative zero compares equal to zero and also prints as "0".
    if (value == 0)
        return "0";
    std::string digits;
    int exponent = 0;
    Decompose(value, digits, exponent);
    std::string text = value < 0 ? "-" : "";
    // 1e20 gives "1E20" and 1.5e-7 gives "1.5E-7".
    if (exponent < kSmallestPlainExponent || exponent >= kSignificantDigits) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        return text + "E" + std::to_string(exponent);
    }
    if (exponent < 0)
        return text + "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    size_t integerDigits = static_cast<size_t>(exponent) + 1;
    // 1500 has digits "15" and exponent 3, so two zeros are padded to give "1500".
    if (digits.size() <= integerDigits)
        return text + digits + std::string(integerDigits - digits.size(), '0');
    return text + digits.substr(0, integerDigits) + "." + digits.substr(integerDigits);
}

bool IniFile::ParseInteger(std::string_view text, int32_t& value)
{
    // The sign comes before any hex prefix: "-0x10" is -16, while "0x-1" fails IsDigits.
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    bool hex = false;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        hex = true;
    } else if (text.starts_with("$")) {
        text.remove_prefix(1);
        hex = true;
    }
    if (!IsDigits(text, hex))
        return false;
    uint64_t magnitude = 0;
    // Digits beyond uint64_t report result_out_of_range and fail.
    auto result = std::from_chars(text.data(), text.data() + text.size(), magnitude, hex ? 16 : 10);
    if (result.ec != std::errc())
        return false;
    if (hex) {
        // Hexadecimal spells the 32 bits, so 0xFFFFFFFF is -1.
        if (magnitude > std::numeric_limits<uint32_t>::max())
            return false;
        uint32_t bits = static_cast<uint32_t>(magnitude);
        // The result wraps modulo 2^32, so "-0x1" and "0xFFFFFFFF" both give -1.
        value = static_cast<int32_t>(negative ? 0u - bits : bits);
        return true;
    }
    // The decimal range is -2147483648 to 2147483647; "2147483648" fails.
    uint64_t limit = negative ? uint64_t { 1 } << 31 : (uint64_t { 1 } << 31) - 1;
    if (magnitude > limit)
        return false;
    value = static_cast<int32_t>(
        negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude));
    return true;
}

bool IniFile::ParseFloat(std::string_view text, double& value)
{
    // The shape is checked here because from_chars would also take "inf", "nan" and more.
    std::string_view rest = text;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+'))
        rest.remove_prefix(1);
    size_t mantissaEnd = rest.find_first_of("eE");
    std::string_view mantissa = rest.substr(0, mantissaEnd);
    size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    std::string_view fraction = point == npos ? std::string_view {} : mantissa.substr(point + 1);
    // At least one digit is needed on either side of the point: ".5" and "5." pass, while "."
    // fails.
    if ((whole.empty() && fraction.empty()) || (!whole.empty() && !IsDigits(whole, false))
        || (!fraction.empty() && !IsDigits(fraction, false)))
        return false;
    if (mantissaEnd != npos) {
        std::string_view exponent = rest.substr(mantissaEnd + 1);
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+'))
            exponent.remove_prefix(1);
        // An exponent needs digits after its optional sign, so "1e" and "1e5e3" fail.
        if (!IsDigits(exponent, false))
            return false;
    }
    // from_chars for double does not accept a leading '+'.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed. An out-of-range value such as "1e400" reports an error and
    // fails.
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

} // namespace korvane
