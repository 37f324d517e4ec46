#include "publish/ftp_uploader.h"

#include <chrono>

namespace korvane {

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
        m_jobs.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

void FtpUploader::Upload(const FtpServer& server, const std::string& localPath)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back({ server, localPath });
    }
    m_changed.notify_all();
}

bool FtpUploader::WaitIdle(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [this] { return m_jobs.empty() && !m_busy; });
}

void FtpUploader::ToMainThread(std::function<void()> fn)
{
    QMetaObject::invokeMethod(m_receiver.get(), std::move(fn), Qt::QueuedConnection);
}

void FtpUploader::Work()
{
    FtpClient client([this](const std::string& line) {
        ToMainThread([this, line] {
            if (onLog)
                onLog(line);
        });
    });
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
        if (m_quit)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        const std::string name = job.localPath.substr(job.localPath.find_last_of('/') + 1);
        try {
            client.Upload(job.server, job.localPath, name);
        } catch (const std::exception& error) {
            ToMainThread([this, path = job.localPath, text = std::string(error.what())] {
                if (onFailed)
                    onFailed(path, text);
            });
        }
        lock.lock();
        m_busy = false;
        m_changed.notify_all();
    }
}

} // namespace korvane
