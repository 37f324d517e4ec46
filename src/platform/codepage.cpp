#include "platform/codepage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace korvane {
namespace {

// One iconv descriptor per thread and direction: a descriptor carries shift state, so sharing
// it between player threads would need a lock on every conversion.
class Converter {
public:
    Converter(const char* to, const char* from)
        : m_cd(iconv_open(to, from))
    {
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(
                std::string("iconv cannot convert from ") + from + " to " + to);
    }
    ~Converter() { iconv_close(m_cd); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts as much of the input as it can; stops at the first byte it cannot take and
    // leaves `in` pointing at it. Returns false on such a stop.
    bool Convert(std::string_view& in, std::string& out)
    {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (!in.empty()) {
            char* inPtr = const_cast<char*>(in.data());
            size_t inLeft = in.size();
            char* outPtr = buffer;
            size_t outLeft = sizeof buffer;
            size_t result = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            int error = errno;
            out.append(buffer, outPtr);
            in.remove_prefix(in.size() - inLeft);
            if (result == static_cast<size_t>(-1) && error != E2BIG)
                return false;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

bool IsAscii(std::string_view text)
{
    return std::all_of(
        text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when it is not one.
// Used to tell a character CP1250 lacks (skip the whole character) from a bad byte (skip one).
size_t WellFormedLength(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    if (n == 0)
        return 0;
    size_t length = s[0] < 0x80        ? 1
        : s[0] >= 0xC2 && s[0] <= 0xDF ? 2
        : s[0] >= 0xE0 && s[0] <= 0xEF ? 3
        : s[0] >= 0xF0 && s[0] <= 0xF4 ? 4
                                       : 0;
    if (length == 0 || length > n)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if (!IsContinuation(s[i]))
            return 0;
    }
    // Overlong forms, UTF-16 surrogates and code points above U+10FFFF.
    if ((s[0] == 0xE0 && s[1] < 0xA0) || (s[0] == 0xED && s[1] >= 0xA0)
        || (s[0] == 0xF0 && s[1] < 0x90) || (s[0] == 0xF4 && s[1] >= 0x90))
        return 0;
    return length;
}

} // namespace

std::string Utf8ToCp1250(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    thread_local Converter converter("CP1250", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    while (!converter.Convert(utf8, out)) {
        out.push_back('?');
        utf8.remove_prefix(std::max<size_t>(WellFormedLength(utf8), 1));
    }
    return out;
}

std::string Cp1250ToUtf8(std::string_view bytes)
{
    if (IsAscii(bytes))
        return std::string(bytes);
    thread_local Converter converter("UTF-8", "CP1250");
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    while (!converter.Convert(bytes, out)) {
        // A single-byte code page has only one kind of failure: a byte with no character.
        out.push_back('?');
        bytes.remove_prefix(1);
    }
    return out;
}

bool FitsCp1250(std::string_view utf8) { return Cp1250ToUtf8(Utf8ToCp1250(utf8)) == utf8; }

} // namespace korvane
