#pragma once

// FtpUploader sends files to FTP servers on a thread of its own, one after the other, so the
// organiser never waits for a server. What the transfers log and how they fail is handed to the
// main thread through the callbacks. Created, fed and destroyed on the main thread.

#include "publish/ftp_client.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace korvane {

class FtpUploader {
public:
    FtpUploader();
    // Finishes the transfer in progress (or lets it time out) and drops the ones still queued.
    ~FtpUploader();
    FtpUploader(const FtpUploader&) = delete;
    FtpUploader& operator=(const FtpUploader&) = delete;

    // A line of the FTP log, on the main thread.
    std::function<void(const std::string&)> onLog;
    // A failed upload: the local path and the error text, on the main thread.
    std::function<void(const std::string& path, const std::string& error)> onFailed;

    // Queues the local file to go up under its own name.
    void Upload(const FtpServer& server, const std::string& localPath);
    // Waits until every queued upload is done or the time is up; true when all are done. For
    // the end of the headless program, which must not exit before its uploads.
    bool WaitIdle(int timeoutMs);

private:
    struct Job {
        FtpServer server;
        std::string localPath;
    };
    void Work();
    void ToMainThread(std::function<void()> fn);

    // Receives the callbacks on the main thread; what is still queued for it when the uploader
    // goes is dropped with it.
    std::unique_ptr<QObject> m_receiver;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    bool m_busy = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace korvane
