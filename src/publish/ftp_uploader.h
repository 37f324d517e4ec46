#pragma once

// FtpUploader sends files to FTP servers on a thread of its own, so the organiser never waits
// for a server. Every file lands or is reported: a failed upload stays queued and is tried again
// after a pause that grows with each failure up to a cap, and the files bound for one server go
// up in the order they were queued, so a record never overtakes an older one. A file queued
// again while it still waits goes up once, with its newest bytes. What the transfers log, the
// first failure of each file and each landing are handed to the main thread through the
// callbacks. Created, fed and destroyed on the main thread.

#include "publish/ftp_client.h"

#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace korvane {

struct UploadRetryTiming {
    int firstPauseMs = 1000; // after the first failure of a server
    int maxPauseMs = 30000; // the cap while the tournament runs
    int finishingMaxPauseMs = 3000; // the cap once the end waits for the queue
};

class FtpUploader {
public:
    FtpUploader();
    // Finishes the transfer in progress (or lets it time out) and drops the ones still queued.
    ~FtpUploader();
    FtpUploader(const FtpUploader&) = delete;
    FtpUploader& operator=(const FtpUploader&) = delete;

    void SetTiming(const UploadRetryTiming& timing);

    // A line of the FTP log, on the main thread.
    std::function<void(const std::string&)> onLog;
    // The first failure of a file (until it lands): the local path and the reason in words,
    // on the main thread.
    std::function<void(const std::string& path, const std::string& error)> onFailed;
    // A file that reached the server, on the main thread.
    std::function<void(const std::string& path, const std::string& remoteName)> onUploaded;

    // Queues the local file to go up under remoteName (empty: its own name).
    void Upload(const FtpServer& server, const std::string& localPath, std::string remoteName = {});
    // Waits until every queued upload has landed or the time is up, retrying with short pauses
    // meanwhile; true when all have landed. For the end of a tournament.
    bool WaitIdle(int timeoutMs);

    struct Waiting {
        std::string localPath;
        std::string remoteName;
        std::string lastError; // empty when it has not failed yet
    };
    // The uploads that have not landed yet, in their order.
    std::vector<Waiting> StillQueued() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Job {
        FtpServer server;
        std::string localPath;
        std::string remoteName;
        std::string lastError;
        std::uint64_t id = 0;
        bool inProgress = false;
    };
    struct ServerState {
        Clock::time_point nextTry {};
        int pauseMs = 0;
    };
    void Work();
    // The first job of a server that may be tried now; the end of the queue when none may.
    std::deque<Job>::iterator nextReady(Clock::time_point now);
    Clock::time_point earliestRetry() const;
    void finished(std::uint64_t id, const std::string& error, bool hopeless);
    void ToMainThread(std::function<void()> fn);

    // Receives the callbacks on the main thread; what is still queued for it when the uploader
    // goes is dropped with it.
    std::unique_ptr<QObject> m_receiver;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Job> m_jobs;
    std::map<std::string, ServerState> m_servers;
    UploadRetryTiming m_timing;
    std::uint64_t m_nextId = 1;
    bool m_finishing = false;
    bool m_quit = false;
    std::thread m_thread;
};

} // namespace korvane
