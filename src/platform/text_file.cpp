#include "platform/text_file.h"

#include "platform/codepage.h"
#include "platform/disk_sync.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvane {
namespace {

std::string SystemReason(int error)
{
    return std::strerror(error);
}

// Closes the descriptor when it goes out of scope, on every path.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now and reports the result, because close can be the call that reports a
    // failed write-back.
    bool close()
    {
        int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string ParentDirectory(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string TemporaryName(const std::string& path)
{
    static std::atomic<unsigned> counter { 0 };
    return path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Makes the rename itself durable; a failure here no longer endangers either content.
void SyncDirectory(const std::string& dir)
{
    FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

} // namespace

FileWriteError::FileWriteError(const std::string& path, std::string reason)
    : std::runtime_error("Unable to write to " + path)
    , m_path(path)
    , m_reason(std::move(reason))
{
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

bool ReadFileBytes(const std::string& path, std::string& bytes)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return false;
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false; // EISDIR lands here too
        if (got == 0)
            break;
        content.append(buffer, static_cast<size_t>(got));
    }
    bytes = std::move(content);
    return true;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines)
{
    std::string bytes;
    if (!ReadFileBytes(path, bytes))
        return false;
    lines = SplitLines(Cp1250ToUtf8(bytes));
    return true;
}

std::string JoinLinesCrLf(const std::vector<std::string>& utf8Lines)
{
    std::string text;
    for (const std::string& line : utf8Lines) {
        text += line;
        text += "\r\n";
    }
    return Utf8ToCp1250(text);
}

void AtomicFileBatch::Add(std::string path, std::string bytes, bool quiet)
{
    m_files.push_back({ std::move(path), std::move(bytes), quiet });
}

void AtomicFileBatch::AddPowerSafe(std::string path, std::string bytes)
{
    m_files.push_back({ std::move(path), std::move(bytes), false, true });
}

namespace {

// One new content on its way: written to a temporary file whose write-back has been started
// without waiting, so that the write-backs of a batch go to the disk together.
struct StartedTemporary {
    std::string path;
    int fd = -1;
    int error = 0;

    StartedTemporary(std::string target, std::string_view bytes, Durability durability)
        : path(TemporaryName(target))
    {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 || !WriteAll(fd, bytes))
            error = errno;
        else if (durability == Durability::Now)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
    ~StartedTemporary()
    {
        if (fd >= 0)
            ::close(fd);
        if (error != 0)
            ::unlink(path.c_str());
    }
    StartedTemporary(const StartedTemporary&) = delete;
    StartedTemporary& operator=(const StartedTemporary&) = delete;

    // Closes the file, after its sync for Durability::Now.
    void Finish(Durability durability)
    {
        if (error == 0 && durability == Durability::Now && ::fsync(fd) != 0)
            error = errno;
        const int closing = fd;
        fd = -1;
        if (closing >= 0 && ::close(closing) != 0 && error == 0)
            error = errno;
    }
};

// Puts the new content in place of the old; the errno of a failure or 0. swap: an old plain file
// and the new one exchange their names in one step and the old content is removed, without the
// write-out a rename over a file starts. Anything else (no old file yet, a folder in the way, a
// filesystem that cannot exchange) is renamed.
int PutInPlace(const std::string& temp, const std::string& target, bool swap)
{
    struct stat old;
    if (swap && ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)
        && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
        ::unlink(temp.c_str());
        return 0;
    }
    return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

} // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes)
{
    AtomicFileBatch batch;
    batch.Add(path, std::string(bytes));
    batch.Commit();
}

std::uint64_t AtomicFileBatch::Commit(Durability durability)
{
    // Where nothing must come through a power loss, no write waits for the disk.
    if (!PowerLossSafety())
        durability = Durability::Soon;
    std::vector<Pending> files = std::move(m_files);
    m_files.clear();
    std::vector<std::unique_ptr<StartedTemporary>> temps;
    for (const Pending& file : files)
        temps.push_back(std::make_unique<StartedTemporary>(file.path, file.bytes, durability));
    // The first sync commits the journal for all of them; the others find their data written.
    for (auto& temp : temps)
        temp->Finish(durability);
    std::vector<std::string> dirs;
    std::optional<FileWriteError> failure;
    // A file that must be replaced but could not be written holds the whole batch back.
    for (std::size_t i = 0; i < files.size() && !failure; ++i)
        if (!files[i].quiet && temps[i]->error != 0)
            failure.emplace(files[i].path, SystemReason(temps[i]->error));
    if (failure) {
        for (auto& temp : temps)
            temp->error = temp->error != 0 ? temp->error : ECANCELED;
        throw *failure;
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        StartedTemporary& temp = *temps[i];
        // After a file that must be replaced could not be, the later ones keep their old content,
        // as they would have with one file after another.
        if (failure && temp.error == 0)
            temp.error = ECANCELED;
        if (temp.error == 0)
            temp.error = PutInPlace(
                temp.path, files[i].path, durability == Durability::Soon && (!files[i].powerSafe || !PowerLossSafety()));
        if (temp.error != 0) {
            if (!files[i].quiet && !failure)
                failure.emplace(files[i].path, SystemReason(temp.error));
            continue;
        }
        const std::string dir = ParentDirectory(files[i].path);
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
            dirs.push_back(dir);
    }
    std::uint64_t note = 0;
    if (durability == Durability::Soon) {
        std::vector<std::string> replaced;
        for (std::size_t i = 0; i < files.size(); ++i)
            if (temps[i]->error == 0)
                replaced.push_back(files[i].path);
        note = SyncSoon(replaced, dirs);
    } else {
        for (const std::string& dir : dirs)
            SyncDirectory(dir);
    }
    if (failure)
        throw *failure;
    return note;
}

namespace {

// The process id in a temporary name made by TemporaryName, or 0 when the name is not one.
pid_t TemporaryOwner(std::string_view name)
{
    const std::size_t mark = name.rfind(".tmp-");
    if (mark == std::string_view::npos || mark == 0)
        return 0;
    const std::string_view tail = name.substr(mark + 5);
    const std::size_t dash = tail.find('-');
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.size() <= 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (dash == std::string_view::npos || !digits(tail.substr(0, dash)) || !digits(tail.substr(dash + 1)))
        return 0;
    const long long pid = std::stoll(std::string(tail.substr(0, dash)));
    return pid > 0 && pid <= 0x7fffffff ? pid_t(pid) : 0;
}

bool ProcessRuns(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

} // namespace

int RemoveStaleTemporaries(const std::string& dir)
{
    DIR* folder = ::opendir(dir.c_str());
    if (!folder)
        return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(folder)) {
        const pid_t owner = TemporaryOwner(entry->d_name);
        if (owner != 0 && owner != ::getpid() && !ProcessRuns(owner))
            stale.emplace_back(entry->d_name);
    }
    ::closedir(folder);
    int removed = 0;
    for (const std::string& name : stale) {
        const std::string path = JoinPath(dir, name);
        struct stat info;
        // Only plain files: a folder that happens to carry such a name is not ours.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    return removed;
}

void WriteTextLines(const std::string& path, const std::vector<std::string>& utf8Lines)
{
    WriteFileAtomically(path, JoinLinesCrLf(utf8Lines));
}

namespace {

// The line in CP1250 and CR LF with one write call: with O_APPEND the kernel places it as a whole
// at the end of the file. A short write is reported as a failure rather than completed by a
// second, interleavable call.
bool AppendLineOnce(int fd, std::string_view utf8Line)
{
    std::string bytes = Utf8ToCp1250(utf8Line);
    bytes += "\r\n";
    ssize_t written;
    do {
        written = ::write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(bytes.size());
}

} // namespace

bool AppendTextLine(const std::string& path, std::string_view utf8Line, bool createIfMissing)
{
    int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (createIfMissing ? O_CREAT : 0);
    FileDescriptor fd(::open(path.c_str(), flags, 0666));
    if (!fd.valid())
        return false;
    const bool whole = AppendLineOnce(fd.get(), utf8Line);
    return fd.close() && whole;
}

AppendedFile::~AppendedFile() { Close(); }

void AppendedFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void AppendedFile::SetPath(const std::string& path)
{
    if (path == m_path)
        return;
    Close();
    m_path = path;
}

bool AppendedFile::AppendLine(std::string_view utf8Line)
{
    if (m_path.empty())
        return false;
    // A file removed since the last line (its links gone) is made anew, as a reopen would.
    struct stat info;
    if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || info.st_nlink == 0))
        Close();
    if (m_fd < 0)
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    if (AppendLineOnce(m_fd, utf8Line))
        return true;
    Close();
    return false;
}

bool OverwriteFile(const std::string& path, std::string_view bytes)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid())
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::pwrite(fd.get(), bytes.data() + done, bytes.size() - done, off_t(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += std::size_t(written);
    }
    return ::ftruncate(fd.get(), off_t(bytes.size())) == 0 && fd.close();
}

RewrittenFile::RewrittenFile(std::string path)
    : m_path(std::move(path))
{
}

RewrittenFile::~RewrittenFile()
{
    Close();
}

void RewrittenFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = -1;
}

bool RewrittenFile::Write(std::string_view bytes)
{
    if (m_fd < 0)
        m_fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written
            = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            Close();
            return false;
        }
        done += std::size_t(written);
    }
    // A file just opened may hold anything beyond the new bytes; later only a shorter content
    // leaves something behind.
    const auto size = static_cast<long long>(bytes.size());
    if ((m_size < 0 || size < m_size) && ::ftruncate(m_fd, off_t(size)) != 0) {
        Close();
        return false;
    }
    m_size = size;
    return true;
}

bool TruncateFile(const std::string& path)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    return fd.valid() && fd.close();
}

std::optional<std::int64_t> AppendBytes(const std::string& path, std::string_view bytes)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    if (!fd.valid())
        return std::nullopt;
    ssize_t written;
    do {
        written = ::write(fd.get(), bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(bytes.size()))
        return std::nullopt;
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0 || !fd.close())
        return std::nullopt;
    return std::int64_t(end);
}

bool CutFileTo(const std::string& path, std::int64_t length)
{
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || info.st_size <= length)
        return true;
    return ::truncate(path.c_str(), off_t(length)) == 0;
}

std::optional<FileStamp> StampOf(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileStamp { (long long)info.st_dev, (long long)info.st_ino, (long long)info.st_size,
        (long long)info.st_mtim.tv_sec, (long long)info.st_mtim.tv_nsec, (long long)info.st_ctim.tv_sec,
        (long long)info.st_ctim.tv_nsec };
}

bool FileExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool EnsureDirectory(const std::string& path)
{
    if (path.empty())
        return false;
    if (DirectoryExists(path))
        return true;
    std::string parent = ParentDirectory(path);
    if (parent != path && parent != "." && !EnsureDirectory(parent))
        return false;
    // Another thread or process may have made it in the meantime; that counts as success.
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && DirectoryExists(path));
}

bool RemoveFile(const std::string& path)
{
    return ::unlink(path.c_str()) == 0;
}

std::string JoinPath(std::string_view dir, std::string_view name)
{
    if (dir.empty())
        return std::string(name);
    std::string path(dir);
    if (path.back() != '/')
        path += '/';
    path += name;
    return path;
}

std::string CurrentDirectory()
{
    std::string buffer(256, '\0');
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

std::uint64_t FolderBytes(const std::string& path)
{
    std::error_code error;
    std::uint64_t bytes = 0;
    auto it = std::filesystem::recursive_directory_iterator(
        path, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file(error) && !it->is_symlink(error))
            bytes += it->file_size(error);
        error.clear();
    }
    return bytes;
}

} // namespace korvane
