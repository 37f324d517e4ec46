#include "platform/folder_lock.h"

#include "platform/text_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvane {

namespace {

// Line `index` of the lock file as the holder wrote it: its process id, then its run's id.
std::string LockLine(int fd, int index)
{
    char buffer[128] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer - 1, 0);
    std::string text(buffer, got > 0 ? std::size_t(got) : 0);
    for (int i = 0; i < index; ++i) {
        const auto end = text.find('\n');
        text = end == std::string::npos ? std::string() : text.substr(end + 1);
    }
    text = text.substr(0, text.find('\n'));
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// The holder's process id; empty when unknown.
std::string HolderOf(int fd)
{
    const std::string text = LockLine(fd, 0);
    return text.find_first_not_of("0123456789") == std::string::npos ? text : std::string();
}

// A run id as RunId() makes them: digits, a dash, hexadecimal digits.
bool IsRunId(const std::string& text)
{
    const auto dash = text.find('-');
    return dash != std::string::npos && dash > 0 && text.find_first_not_of("0123456789") == dash
        && text.find_first_not_of("0123456789abcdef", dash + 1) == std::string::npos && dash + 1 < text.size();
}

} // namespace

FolderLock::~FolderLock() { Release(); }

bool FolderLock::Acquire(const std::string& folder, std::string& problem, const std::string& runId)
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
    // The run that held the folder before: what it started may be left if its keeper died too.
    const std::string previous = LockLine(fd, 1);
    m_previousRun = IsRunId(previous) && previous != runId ? previous : std::string();
    // Only the holder writes it, so a reader that is refused finds a whole process id.
    const std::string content = std::to_string(::getpid()) + "\n" + runId + "\n";
    if (::ftruncate(fd, 0) == 0 && ::pwrite(fd, content.data(), content.size(), 0) < 0) {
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
