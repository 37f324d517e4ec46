#include "support/secret_environment.h"

#include <utility>

namespace korvane::test {

namespace {

const std::pair<const char*, const char*> Secrets[] = {
    { "KORVANE_FTP_PASSWORD", "ftp-secret-7a1" },
    { "KORVANE_LINK_SECRET", "link-secret-7a2" },
    { "https_proxy", "http://user:proxy-secret-7a3@127.0.0.1:1" },
    { "NETRC", "/tmp/netrc-secret-7a4" },
    { "OTHER_API_TOKEN", "token-secret-7a5" },
};

} // namespace

SecretEnvironment::SecretEnvironment()
{
    for (const auto& [name, value] : Secrets)
        m_variables.push_back(std::make_unique<ScopedEnv>(name, value));
}

std::vector<std::string> SecretEnvironment::SecretsIn(const std::string& dump) const
{
    std::vector<std::string> found;
    for (const auto& [name, value] : Secrets)
        if (dump.find(value) != std::string::npos)
            found.push_back(name);
    return found;
}

std::string EnvironmentOfProcess(int pid)
{
    return ReadBytes("/proc/" + std::to_string(pid) + "/environ");
}

} // namespace korvane::test
