#include "platform/folder_lock.h"

#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane {

namespace {

// The holder's process id as it wrote it into the lock file; empty when unknown.
std::string HolderOf(int fd)
{
    char buffer[32] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, got > 0 ? std::size_t(got) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

} // namespace

FolderLock::~FolderLock() { Release(); }

bool FolderLock::Acquire(const std::string& folder, std::string& problem)
{
    Release();
    const std::string path = JoinPath(folder, FolderLockFileName);
    // Close-on-exec: a brain must never inherit the lock and keep the folder locked after us.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        problem = "cannot lock " + path + ": " + std::strerror(errno);
        return false;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        const std::string holder = HolderOf(fd);
        ::close(fd);
        if (error == EWOULDBLOCK)
            problem = "the tournament folder " + folder + " is in use by another run"
                + (holder.empty() ? std::string() : " (process " + holder + ")");
        else
            problem = "cannot lock " + path + ": " + std::strerror(error);
        return false;
    }
    // Only the holder writes it, so a reader that is refused finds a whole process id.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) < 0) {
        // The process id is a courtesy for the refused; the lock holds without it.
    }
    m_fd = fd;
    return true;
}

void FolderLock::Release()
{
    if (m_fd < 0)
        return;
    ::close(m_fd);
    m_fd = -1;
}

} // namespace korvane
