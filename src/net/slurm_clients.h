#pragma once

// Link clients started by the Slurm workload manager: one array job whose every task runs the
// headless organiser as a client ("korvane-cli client --wait") in a folder of its own. The job
// is submitted with sbatch, followed with scontrol (or sacct once the controller has forgotten
// it), and cancelled with scancel when the tournament ends or is stopped. No shell takes part:
// every command is started with its argument vector. Main thread.

#include <QProcess>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvane {

// The name of the job script written into the tournament folder's "slurm" folder; the task logs
// go there as well ("task-<k>.log").
constexpr const char* SlurmFolderName = "slurm";
constexpr const char* SlurmJobScriptName = "client-task.sh";

struct SlurmArray {
    int tasks = 1;
    // Passed to sbatch before the script: a partition, a time limit, an account…
    std::vector<std::string> sbatchArguments;
    // The client's full command line (program first), without its folder: each task adds
    // "--dir <clientFolderHead>-<task id>".
    std::vector<std::string> clientCommand;
    std::string clientFolderHead;
    // The tournament's folder, where the "slurm" folder is made.
    std::string tournamentFolder;
    std::string jobName = "korvane-clients";
};

// How one task of the array ended, as the workload manager tells it.
struct SlurmTaskEnd {
    int task = 0;
    std::string state; // COMPLETED, FAILED, CANCELLED, TIMEOUT, NODE_FAIL…
    std::string reason;
    int exitStatus = 0;
    int signal = 0;
};

// What a client's exit status says, for the log ("the server was lost", …).
std::string ClientExitMeaning(int exitStatus);

// "task 3 ended badly: FAILED, exit status 3 (the server could not be reached), reason …".
std::string DescribeTaskEnd(const SlurmTaskEnd& end);

// The task ends told by `scontrol show job <id> --oneliner` output (tasks still waiting or running
// are left out; a line for a range of waiting tasks is skipped).
std::vector<SlurmTaskEnd> ParseScontrolTaskEnds(const std::string& text);
// The same from `sacct --noheader --parsable2 --format=JobID,State,ExitCode,Reason`.
std::vector<SlurmTaskEnd> ParseSacctTaskEnds(const std::string& text, const std::string& jobId);

class SlurmClients {
public:
    using Reporter = std::function<void(const std::string& line, bool fault)>;

    explicit SlurmClients(Reporter report);
    // What is left of the array is cancelled.
    ~SlurmClients();
    SlurmClients(const SlurmClients&) = delete;
    SlurmClients& operator=(const SlurmClients&) = delete;

    // Writes the job script and submits the array; false with a reason when sbatch is missing,
    // refuses the job or says nothing of it in time.
    bool Submit(const SlurmArray& array, std::string& error);
    const std::string& JobId() const { return m_jobId; }
    // Asks the workload manager every everyMs how the tasks stand and reports each task that
    // ended, once: a bad end (a failure, a time-out, a cancellation by others…) as a fault.
    void Follow(int everyMs);
    // Asks once more at once and waits for the answer (before the end, so that no task's end goes
    // untold); stops following.
    void PollNow();
    // Cancels the tasks still waiting or running (once) and stops following.
    void Cancel();
    // The tasks whose end has been reported so far.
    int EndedTasks() const { return int(m_ended.size()); }

private:
    void poll();
    void stopFollowing();
    void onPollFinished();
    void report(const std::vector<SlurmTaskEnd>& ends);
    bool askSacct();

    Reporter m_report;
    std::string m_jobId;
    int m_tasks = 0;
    bool m_cancelled = false;
    QTimer m_followTimer;
    std::unique_ptr<QProcess> m_poll;
    std::map<int, SlurmTaskEnd> m_ended;
};

// A command's standard output, run without a shell; nothing when it cannot be started, exits
// with a failure or takes longer than timeoutMs (then errorText, if given, holds what it said).
std::optional<std::string> RunSlurmCommand(const std::string& program, const std::vector<std::string>& args,
    int timeoutMs, std::string* errorText = nullptr);

} // namespace korvane
