#include "platform/brain_environment.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace korvane {

namespace {

constexpr std::string_view OwnPrefix = "KORVANE_";
// Settings of the test brains built with the organiser; they hold no secret.
constexpr std::string_view TestBrainPrefix = "KORVANE_TEST_";

// Parts of a name that mark a credential, compared in upper case.
constexpr std::array<std::string_view, 7> CredentialMarks
    = { "PASSWORD", "PASSWD", "SECRET", "TOKEN", "CREDENTIAL", "API_KEY", "PRIVATE_KEY" };

// Read by libcurl, OpenSSL or netrc, or a door to the user's logins.
constexpr std::array<std::string_view, 10> WithheldNames
    = { "NETRC", "CURL_HOME", "CURL_CA_BUNDLE", "CURL_SSL_BACKEND", "SSLKEYLOGFILE",
          "SSL_CERT_FILE", "SSL_CERT_DIR", "SSH_AUTH_SOCK", "GPG_AGENT_INFO", "KRB5CCNAME" };

// Proxies may carry a user and password in their address.
constexpr std::string_view ProxySuffix = "_PROXY";

std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
        [](unsigned char c) { return char(std::toupper(c)); });
    return upper;
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool IsWithheld(std::string_view name)
{
    const std::string upper = UpperAscii(name);
    if (StartsWith(name, OwnPrefix))
        return !StartsWith(name, TestBrainPrefix);
    if (EndsWith(upper, ProxySuffix))
        return true;
    if (std::find(WithheldNames.begin(), WithheldNames.end(), upper) != WithheldNames.end())
        return true;
    return std::any_of(CredentialMarks.begin(), CredentialMarks.end(),
        [&upper](std::string_view mark) { return upper.find(mark) != std::string::npos; });
}

} // namespace

bool BrainMayInherit(std::string_view entry)
{
    const std::string_view name = entry.substr(0, entry.find('='));
    return !name.empty() && !IsWithheld(name);
}

std::vector<std::string> BrainEnvironment(char* const* environment)
{
    std::vector<std::string> inherited;
    for (char* const* entry = environment; entry && *entry; ++entry)
        if (BrainMayInherit(*entry))
            inherited.emplace_back(*entry);
    return inherited;
}

} // namespace korvane
