#pragma once

// Secrets set in the test's own environment for as long as the object lives, to prove that no
// brain inherits them: the FTP password, the link's secret, a proxy with a password, a netrc
// file and a credential of another program.

#include "support/test_support.h"

#include <memory>
#include <string>
#include <vector>

namespace korvane::test {

class SecretEnvironment {
public:
    SecretEnvironment();
    // The names of the secrets that appear in an environment dump ("NAME=value" lines or
    // entries separated by NUL characters).
    std::vector<std::string> SecretsIn(const std::string& dump) const;

private:
    std::vector<std::unique_ptr<ScopedEnv>> m_variables;
};

// The environment a running process started with, entries separated by NUL characters.
std::string EnvironmentOfProcess(int pid);

} // namespace korvane::test
