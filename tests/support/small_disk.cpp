#include "support/small_disk.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/mount.h>

namespace korvane::test {

namespace {

std::string SizeOption(int sizeKB) { return "size=" + std::to_string(sizeKB) + "k,mode=0755"; }

} // namespace

SmallDisk::SmallDisk(const std::string& folder, int sizeKB)
    : m_folder(folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (::mount("korvane-test", folder.c_str(), "tmpfs", 0, SizeOption(sizeKB).c_str()) == 0)
        m_mounted = true;
    else
        m_problem = "cannot mount a small tmpfs on " + folder + " (" + std::strerror(errno)
            + "); the full-disk tests need root";
}

SmallDisk::~SmallDisk()
{
    if (m_mounted)
        ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool SmallDisk::Resize(int sizeKB)
{
    return m_mounted
        && ::mount("korvane-test", m_folder.c_str(), "tmpfs", MS_REMOUNT, SizeOption(sizeKB).c_str()) == 0;
}

} // namespace korvane::test
