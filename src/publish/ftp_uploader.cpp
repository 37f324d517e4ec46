/*
 * Uploads files over FTP on a worker thread started in the constructor, which drains a deque of
 * jobs guarded by one mutex and one condition variable. Upload appends jobs. Work takes the first
 * job of each account once its retry time has come, transfers it with the lock released, then
 * calls finished, which drops the job or sets a doubling pause in m_servers, keyed by user@host.
 * Outcomes and log lines reach the constructing thread as queued calls on m_receiver. WaitIdle
 * shortens the pauses and blocks until the deque is empty; the destructor clears the queue and
 * joins the thread.
 */
#include "publish/ftp_uploader.h"

#include "platform/text_file.h"

#include <algorithm>

namespace korvane {

namespace {

// Files bound for the same account keep their order, whatever folder they go into: the
// settings a follower needs land before the first record.
std::string ServerKey(const FtpServer& server)
{
    // The folder is not part of the key, so jobs for different folders of one account share one
    // order and one retry pause.
    return server.user + "@" + server.host;
}

std::string FileNameOf(const std::string& path)
{
    // With no slash, npos + 1 wraps to 0 and the whole path is the name.
    return path.substr(path.find_last_of('/') + 1);
}

} // namespace

// m_thread is declared last, so every other member is built before Work starts running.
FtpUploader::FtpUploader()
    : m_receiver(std::make_unique<QObject>())
    , m_thread([this] { Work(); })
{
}

FtpUploader::~FtpUploader()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        // A transfer in progress still ends; finished then finds no job with its id and returns.
        m_jobs.clear();
    }
    m_changed.notify_all();
    // Blocks until any transfer in progress returns.
    m_thread.join();
}

void FtpUploader::SetTiming(const UploadRetryTiming& timing)
{
    std::lock_guard lock(m_mutex);
    m_timing = timing;
}

void FtpUploader::Upload(
    const FtpServer& server, const std::string& localPath, std::string remoteName)
{
    if (remoteName.empty())
        remoteName = FileNameOf(localPath);
    {
        std::lock_guard lock(m_mutex);
        const std::string key = ServerKey(server);
        // A file still waiting goes up once, and reads its newest bytes when it does.
        const bool waiting = std::any_of(m_jobs.begin(), m_jobs.end(), [&](const Job& job) {
            // A job in progress does not count: its bytes are already being read, so a new job is
            // queued to carry the newer ones.
            return !job.inProgress && job.localPath == localPath && job.remoteName == remoteName
                && job.server.folder == server.folder && ServerKey(job.server) == key;
        });
        if (!waiting)
            m_jobs.push_back({ server, localPath, std::move(remoteName), {}, m_nextId++, false });
    }
    m_changed.notify_all();
}

bool FtpUploader::WaitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // The end of a tournament: the servers that failed are tried again soon.
    m_finishing = true;
    const auto now = Clock::now();
    for (auto& [key, state] : m_servers) {
        state.pauseMs = std::min(state.pauseMs, m_timing.finishingMaxPauseMs);
        state.nextTry = std::min(state.nextTry, now + std::chrono::milliseconds(state.pauseMs));
    }
    m_changed.notify_all();
    // Woken by the worker after each finished; false when the timeout passes with jobs left.
    return m_changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [this] { return m_jobs.empty(); });
}

std::vector<FtpUploader::Waiting> FtpUploader::StillQueued() const
{
    std::lock_guard lock(m_mutex);
    std::vector<Waiting> waiting;
    for (const Job& job : m_jobs)
        waiting.push_back({ job.localPath, job.remoteName, job.lastError });
    return waiting;
}

void FtpUploader::ToMainThread(std::function<void()> fn)
{
    // A queued call: fn runs later in the event loop of the thread that built m_receiver, never
    // inline on the worker.
    QMetaObject::invokeMethod(m_receiver.get(), std::move(fn), Qt::QueuedConnection);
}

std::deque<FtpUploader::Job>::iterator FtpUploader::nextReady(Clock::time_point now)
{
    // Only the first job of each account is considered, so a later file never overtakes an earlier
    // one that waits for its retry.
    std::vector<std::string> seen;
    for (auto job = m_jobs.begin(); job != m_jobs.end(); ++job) {
        const std::string key = ServerKey(job->server);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        // operator[] creates a default state for a new account, whose zero nextTry makes it ready
        // at once.
        if (now >= m_servers[key].nextTry)
            return job;
    }
    return m_jobs.end();
}

FtpUploader::Clock::time_point FtpUploader::earliestRetry() const
{
    // Stays max when no job's account has a state, so the wait lasts until a notify.
    auto earliest = Clock::time_point::max();
    for (const Job& job : m_jobs)
        if (auto state = m_servers.find(ServerKey(job.server)); state != m_servers.end())
            earliest = std::min(earliest, state->second.nextTry);
    return earliest;
}

void FtpUploader::finished(std::uint64_t id, const std::string& error, bool hopeless)
{
    const auto job
        = std::find_if(m_jobs.begin(), m_jobs.end(), [id](const Job& j) { return j.id == id; });
    if (job == m_jobs.end())
        return;
    // Taken before the erase below, while the job is still valid.
    ServerState& state = m_servers[ServerKey(job->server)];
    job->inProgress = false;
    // A hopeless job is dropped without touching the account's pause, and reported only if no
    // earlier failure was.
    if (hopeless) {
        if (job->lastError.empty())
            ToMainThread([this, path = job->localPath, error] {
                if (onFailed)
                    onFailed(path, error);
            });
        m_jobs.erase(job);
        return;
    }
    if (error.empty()) {
        // A landing resets the account, so its next failure starts again at firstPauseMs.
        state = {};
        ToMainThread([this, path = job->localPath, name = job->remoteName] {
            if (onUploaded)
                onUploaded(path, name);
        });
        m_jobs.erase(job);
        return;
    }
    const int cap = m_finishing ? m_timing.finishingMaxPauseMs : m_timing.maxPauseMs;
    // Doubles from firstPauseMs up to the cap: with 1000 and a cap of 30000, the pauses are 1000,
    // 2000, 4000, 8000, 16000, then 30000 instead of 32000.
    state.pauseMs = std::min(cap, state.pauseMs ? state.pauseMs * 2 : m_timing.firstPauseMs);
    state.nextTry = Clock::now() + std::chrono::milliseconds(state.pauseMs);
    // Reported once: the retries that follow are in the FTP log only.
    if (job->lastError.empty())
        ToMainThread([this, path = job->localPath, error] {
            if (onFailed)
                onFailed(path, error);
        });
    // Kept so StillQueued can show the reason and later failures stay unreported.
    job->lastError = error;
}

void FtpUploader::Work()
{
    // The client lives only on this thread; its log lines are sent to the main thread.
    FtpClient client([this](const std::string& line) {
        ToMainThread([this, line] {
            if (onLog)
                onLog(line);
        });
    });
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        const auto job = nextReady(Clock::now());
        if (job == m_jobs.end()) {
            if (m_jobs.empty())
                m_changed.wait(lock);
            else
                m_changed.wait_until(lock, earliestRetry());
            continue;
        }
        job->inProgress = true;
        // A copy, because Upload may push onto the deque while the lock is released; finished
        // finds the job again by id.
        const Job copy = *job;
        lock.unlock();
        std::string error;
        // A file that is gone here cannot land however often it is tried; it would only hold
        // up the files behind it.
        const bool gone = !FileExists(copy.localPath);
        try {
            if (gone)
                throw FtpError("Cannot open file " + copy.localPath + ": it is gone");
            client.Upload(copy.server, copy.localPath, copy.remoteName);
        } catch (const std::exception& failure) {
            error = failure.what();
        }
        lock.lock();
        // A missing file is hopeless, so it is dropped rather than retried.
        finished(copy.id, error, gone);
        m_changed.notify_all();
    }
}

} // namespace korvane
