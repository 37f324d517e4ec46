#pragma once

// Helpers shared by the tests: a temporary folder that removes itself, the folder of the built
// programs, a Qt application object for tests that run timers, and an event-loop wait.

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace korvane::test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Folder of the built brains, fixtures and programs.
std::string BinDir();

// Puts the folder of the built programs at the front of the PATH (once per test program), so
// that the organiser finds the test brains there.
void PutBinDirOnPath();

// Makes sure a Qt application object exists (a QCoreApplication unless one exists already).
void EnsureQtApp();

// Runs the event loop until done() holds or timeoutMs passes; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs);
// Runs the event loop for ms milliseconds.
void PumpEvents(int ms);

// Whole content of a file as bytes; empty when it cannot be read.
std::string ReadBytes(const std::string& path);

// The fields of a results.csv line; the tests' names and openings hold no quotes.
std::vector<std::string> CsvFields(const std::string& line);

// Processes whose working folder is the given folder (the brains an organiser started there).
int ProcessesIn(const std::string& folder);

// An environment variable that the brains started while it lives see.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value)
        : m_name(name)
    {
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() { unsetenv(m_name); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
};

} // namespace korvane::test
