#pragma once

// A real, small file system for the tests of a full disk: a tmpfs of a given size mounted on a
// folder, which fails writes with ENOSPC when it is full and can be given more room while
// mounted. Mounting needs root; a test asks mounted() and skips itself, saying why, elsewhere.

#include <string>

namespace korvane::test {

class SmallDisk {
public:
    SmallDisk(const std::string& folder, int sizeKB);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    // Why the disk could not be mounted.
    const std::string& problem() const { return m_problem; }
    // Gives the mounted disk room for sizeKB in all, keeping its files.
    bool Resize(int sizeKB);

private:
    std::string m_folder;
    bool m_mounted = false;
    std::string m_problem;
};

} // namespace korvane::test
