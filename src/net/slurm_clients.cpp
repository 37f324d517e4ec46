/*
 * Starts, follows and cancels one Slurm array job of link clients, and turns what Slurm says of
 * its tasks into log lines. Submit writes the job script, runs sbatch and keeps the job id and the
 * task count. Follow's timer then runs scontrol without blocking through poll and onPollFinished,
 * and falls back to a blocking sacct once scontrol fails; PollNow asks at once and waits for the
 * answer. Every answer is parsed into task ends and passed to report, which tells each task once
 * through the Reporter and stops following when all are seen. Cancel runs scancel once and makes
 * later CANCELLED ends no fault.
 */
#include "net/slurm_clients.h"

#include "core/text_util.h"
#include "platform/text_file.h"

#include <QStringList>
#include <filesystem>
#include <sstream>

namespace korvane {

namespace {

// Limits for the blocking Slurm commands; sbatch has the longest.
constexpr int SubmitTimeoutMs = 60000;
constexpr int QueryTimeoutMs = 20000;
constexpr int CancelTimeoutMs = 20000;

// Every task runs this with the client's folder head and its command line as arguments: it adds
// the task's own folder and becomes the client, so Slurm sees the client's exit status.
constexpr const char* JobScript = "#!/bin/sh\n"
                                  "# One Korvane link client of a Slurm array job, in a folder of its own.\n"
                                  "folder=\"$1\"\n"
                                  "shift\n"
                                  "exec \"$@\" --dir \"$folder-$SLURM_ARRAY_TASK_ID\"\n";

// One list entry per word and no quoting, since no shell parses the arguments.
QStringList ToQStringList(const std::vector<std::string>& words)
{
    QStringList list;
    for (const std::string& word : words)
        list << QString::fromStdString(word);
    return list;
}

// "KEY=value" fields of a oneliner, split at blanks (Slurm's values hold none of these).
std::map<std::string, std::string> OnelinerFields(const std::string& line)
{
    std::map<std::string, std::string> fields;
    std::istringstream words(line);
    // Words without '=' are ignored, and a repeated key keeps its last value: "JobState=FAILED
    // ExitCode=3:0" gives JobState → FAILED and ExitCode → 3:0.
    for (std::string word; words >> word;) {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos)
            fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return fields;
}

bool IsWholeNumber(const std::string& text)
{
    // At most eight digits, so std::stoi can never overflow: "123456789" is no whole number here,
    // and neither is "", "-1" or "3s".
    return !text.empty() && text.size() < 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

// "3:0" → exit status 3, signal 0.
void ReadExitCode(const std::string& text, SlurmTaskEnd& end)
{
    // Without a colon the whole text is the status and the signal is 0; an unreadable part counts
    // 0, so "" gives status 0 and signal 0.
    const std::size_t colon = text.find(':');
    const std::string status = text.substr(0, colon);
    const std::string signal = colon == std::string::npos ? std::string() : text.substr(colon + 1);
    end.exitStatus = IsWholeNumber(status) ? std::stoi(status) : 0;
    end.signal = IsWholeNumber(signal) ? std::stoi(signal) : 0;
}

bool IsFinalState(const std::string& state)
{
    // The states of a task that has not ended; any other non-empty state counts as its end.
    static const char* const waitingOrRunning[] = { "PENDING", "RUNNING", "CONFIGURING", "COMPLETING",
        "REQUEUED", "RESIZING", "SUSPENDED", "STOPPED", "SIGNALING", "STAGE_OUT", "RESV_DEL_HOLD",
        "REQUEUE_FED", "REQUEUE_HOLD", "SPECIAL_EXIT" };
    // A line without JobState tells no end.
    if (state.empty())
        return false;
    for (const char* s : waitingOrRunning)
        if (state == s)
            return false;
    return true;
}

bool EndedWell(const SlurmTaskEnd& end)
{
    // Only a completed task with status 0 and no signal ended well; a FAILED task with status 0
    // did not.
    return end.state == "COMPLETED" && end.exitStatus == 0 && end.signal == 0;
}

} // namespace

std::string ClientExitMeaning(int exitStatus)
{
    // The statuses of the link client's own exits; any other status reads "stopped".
    switch (exitStatus) {
    case 0:
        return "the server had no pair left";
    case 1:
        return "refused by the server, or not allowed";
    case 2:
        return "wrong input: options, brains or settings";
    case 3:
        return "the server could not be reached";
    case 4:
        return "the server was lost and did not come back";
    default:
        return "stopped";
    }
}

std::string DescribeTaskEnd(const SlurmTaskEnd& end)
{
    std::string text = StrFormat("task %d ", end.task) + (EndedWell(end) ? "ended: " : "ended badly: ") + end.state;
    // A killed task shows its signal instead of its exit status, whose meaning would not hold.
    if (end.signal != 0)
        text += StrFormat(", killed by signal %d", end.signal);
    else
        text += StrFormat(", exit status %d (%s)", end.exitStatus, ClientExitMeaning(end.exitStatus).c_str());
    // Slurm writes "None" when it has no reason; that and an empty reason are left out.
    if (!end.reason.empty() && end.reason != "None")
        text += ", reason " + end.reason;
    return text;
}

std::vector<SlurmTaskEnd> ParseScontrolTaskEnds(const std::string& text)
{
    std::vector<SlurmTaskEnd> ends;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        auto fields = OnelinerFields(line);
        // A range of waiting tasks ("ArrayTaskId=4-9") is no whole number and is skipped, as is a
        // task still running; a missing key reads as empty through operator[].
        if (!IsWholeNumber(fields["ArrayTaskId"]) || !IsFinalState(fields["JobState"]))
            continue;
        SlurmTaskEnd end;
        end.task = std::stoi(fields["ArrayTaskId"]);
        end.state = fields["JobState"];
        end.reason = fields["Reason"];
        ReadExitCode(fields["ExitCode"], end);
        ends.push_back(end);
    }
    return ends;
}

std::vector<SlurmTaskEnd> ParseSacctTaskEnds(const std::string& text, const std::string& jobId)
{
    std::vector<SlurmTaskEnd> ends;
    std::istringstream lines(text);
    // For job 5 only "5_<digits>" counts: "5_12" is task 12, while "5_12.batch", a pending range
    // "5_[3-9]" and any other job's line are skipped.
    const std::string head = jobId + "_";
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> parts;
        std::istringstream fields(line);
        for (std::string part; std::getline(fields, part, '|');)
            parts.push_back(part);
        // The steps of a task ("5_1.batch") repeat it; only the task's own line counts.
        if (parts.size() < 3 || parts[0].rfind(head, 0) != 0 || !IsWholeNumber(parts[0].substr(head.size())))
            continue;
        SlurmTaskEnd end;
        end.task = std::stoi(parts[0].substr(head.size()));
        // "CANCELLED by 0" → CANCELLED.
        end.state = parts[1].substr(0, parts[1].find(' '));
        // Checked after the trim, so a task still running or waiting is left out.
        if (!IsFinalState(end.state))
            continue;
        ReadExitCode(parts[2], end);
        // The reason column may be missing from a line of three fields.
        end.reason = parts.size() > 3 ? parts[3] : std::string();
        ends.push_back(end);
    }
    return ends;
}

std::optional<std::string> RunSlurmCommand(
    const std::string& program, const std::vector<std::string>& args, int timeoutMs, std::string* errorText)
{
    QProcess process;
    // A command that reads its standard input gets end of file instead of waiting for input.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QString::fromStdString(program), ToQStringList(args));
    // Starting and finishing are timed apart, each up to timeoutMs.
    if (!process.waitForStarted(timeoutMs)) {
        if (errorText)
            *errorText = program + " cannot be started: " + process.errorString().toStdString();
        return std::nullopt;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // A command that runs too long is killed and waited for before returning, so it is not
        // left running.
        process.kill();
        process.waitForFinished();
        if (errorText)
            *errorText = StrFormat("%s gave no answer in %d s", program.c_str(), timeoutMs / 1000);
        return std::nullopt;
    }
    // A crash or a non-zero exit is a failure, told by the command's standard error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (errorText)
            *errorText = program + ": " + Trimmed(process.readAllStandardError().toStdString());
        return std::nullopt;
    }
    return process.readAllStandardOutput().toStdString();
}

SlurmClients::SlurmClients(Reporter report)
    : m_report(std::move(report))
{
    // Each tick starts a poll; a poll still running makes the tick do nothing (poll).
    QObject::connect(&m_followTimer, &QTimer::timeout, [this] { poll(); });
}

SlurmClients::~SlurmClients()
{
    // Cancel stops following only when it cancels; this second call covers a job never submitted
    // or already cancelled.
    Cancel();
    stopFollowing();
}

void SlurmClients::stopFollowing()
{
    m_followTimer.stop();
    if (!m_poll)
        return;
    // The signals are cut before the kill, so the killed process's finished signal never reaches
    // onPollFinished, which reads m_poll.
    QObject::disconnect(m_poll.get(), nullptr, nullptr, nullptr);
    m_poll->kill();
    m_poll->waitForFinished();
    m_poll.reset();
}

void SlurmClients::PollNow()
{
    // Nothing is asked before a job is submitted or after it is cancelled.
    if (m_jobId.empty() || m_cancelled)
        return;
    // The timer and any poll in the background are stopped first, so no answer comes after this
    // one; following stays stopped.
    stopFollowing();
    // Blocking, with sacct asked instead when scontrol fails.
    if (const auto out = RunSlurmCommand(
            "scontrol", { "show", "job", m_jobId, "--oneliner" }, QueryTimeoutMs))
        report(ParseScontrolTaskEnds(*out));
    else
        askSacct();
}

bool SlurmClients::Submit(const SlurmArray& array, std::string& error)
{
    const std::string folder = JoinPath(array.tournamentFolder, SlurmFolderName);
    const std::string script = JoinPath(folder, SlurmJobScriptName);
    if (!EnsureDirectory(folder)) {
        error = "cannot make the folder " + folder;
        return false;
    }
    try {
        WriteFileAtomically(script, JobScript);
        // Owner read, write and execute, replacing whatever permissions the file had, so that the
        // script can be run.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    } catch (const std::exception& e) {
        error = "cannot write the job script " + script + ": " + e.what();
        return false;
    }
    // "--parsable" makes sbatch print the id alone; 4 tasks give "--array=0-3", the script's
    // $SLURM_ARRAY_TASK_ID then makes the folders "<head>-0" to "<head>-3", and "%a" puts the same
    // task id in each log's name.
    std::vector<std::string> args { "--parsable", StrFormat("--array=0-%d", array.tasks - 1),
        "--job-name=" + array.jobName, "--output=" + JoinPath(folder, "task-%a.log") };
    args.insert(args.end(), array.sbatchArguments.begin(), array.sbatchArguments.end());
    // The order matters: sbatch's options, then the script, then the script's own arguments, the
    // folder head ($1) first and the client command after it.
    args.push_back(script);
    args.push_back(array.clientFolderHead);
    args.insert(args.end(), array.clientCommand.begin(), array.clientCommand.end());
    std::string problem;
    const auto out = RunSlurmCommand("sbatch", args, SubmitTimeoutMs, &problem);
    // "5" or "5;cluster".
    const std::string id = out ? Trimmed(out->substr(0, out->find_first_of(";\r\n"))) : std::string();
    // No output or a non-numeric id fails the submission, with sbatch's words when it gave some
    // and the command's error otherwise.
    if (!IsWholeNumber(id)) {
        error = "the clients' job could not be submitted: "
            + (out ? "sbatch said \"" + Trimmed(*out) + "\"" : problem);
        return false;
    }
    m_jobId = id;
    m_tasks = array.tasks;
    // A new submission clears the cancelled mark; the ends seen so far (m_ended) are not cleared
    // here.
    m_cancelled = false;
    m_report(StrFormat("job %s of %d clients submitted (logs in %s)", id.c_str(), array.tasks, folder.c_str()), false);
    return true;
}

void SlurmClients::Follow(int everyMs)
{
    // Repeats until stopFollowing, until report has seen every task, or until onPollFinished finds
    // the job unknown to both commands.
    m_followTimer.start(everyMs);
}

void SlurmClients::poll()
{
    // One poll at a time, and none before a submission.
    if (m_jobId.empty() || m_poll)
        return;
    m_poll = std::make_unique<QProcess>();
    m_poll->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(m_poll.get(), &QProcess::finished, [this] { onPollFinished(); });
    // A process that fails to start emits no finished signal, so this error alone ends the poll.
    QObject::connect(m_poll.get(), &QProcess::errorOccurred, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            onPollFinished();
    });
    m_poll->start("scontrol", { "show", "job", QString::fromStdString(m_jobId), "--oneliner" });
}

void SlurmClients::onPollFinished()
{
    // Read before the process is let go; it is deleted later because this runs inside its own
    // signal.
    const bool answered = m_poll->exitStatus() == QProcess::NormalExit && m_poll->exitCode() == 0;
    const std::string out = m_poll->readAllStandardOutput().toStdString();
    m_poll.release()->deleteLater();
    if (answered) {
        report(ParseScontrolTaskEnds(out));
        return;
    }
    // The controller forgets a job some time after its end: the accounting may still know it.
    if (!askSacct()) {
        m_followTimer.stop();
        // Only the count of the tasks seen tells how many ends went untold.
        if (int(m_ended.size()) < m_tasks)
            m_report(StrFormat("job %s is no longer known to Slurm; %d of its %d tasks were seen to end",
                         m_jobId.c_str(), int(m_ended.size()), m_tasks),
                false);
    }
}

bool SlurmClients::askSacct()
{
    // Blocking, unlike the timer's scontrol; false when sacct cannot run or fails, true even when
    // its output names no task.
    const auto out = RunSlurmCommand("sacct",
        { "--jobs", m_jobId, "--noheader", "--parsable2", "--format=JobID,State,ExitCode,Reason" }, QueryTimeoutMs);
    if (!out)
        return false;
    report(ParseSacctTaskEnds(*out, m_jobId));
    return true;
}

void SlurmClients::report(const std::vector<SlurmTaskEnd>& ends)
{
    for (const SlurmTaskEnd& end : ends) {
        // Each task is told once, whichever command told it first.
        if (m_ended.count(end.task))
            continue;
        m_ended[end.task] = end;
        // A task cancelled by this organiser at the end is no fault.
        const bool ours = m_cancelled && end.state == "CANCELLED";
        // The second argument marks a fault: a bad end that is not a cancellation after Cancel.
        m_report(StrFormat("job %s ", m_jobId.c_str()) + DescribeTaskEnd(end), !EndedWell(end) && !ours);
    }
    // Every task seen: nothing is left to follow.
    if (int(m_ended.size()) >= m_tasks)
        m_followTimer.stop();
}

void SlurmClients::Cancel()
{
    if (m_jobId.empty() || m_cancelled)
        return;
    // Marked first, so that PollNow returns at once from now on and report takes the tasks'
    // CANCELLED ends as no fault.
    m_cancelled = true;
    stopFollowing();
    std::string problem;
    // A failure to cancel is told as a fault; the job stays marked cancelled, so Cancel does not
    // try again.
    if (RunSlurmCommand("scancel", { m_jobId }, CancelTimeoutMs, &problem))
        m_report(StrFormat("job %s: what was left of it is cancelled", m_jobId.c_str()), false);
    else
        m_report(StrFormat("job %s could not be cancelled: %s", m_jobId.c_str(), problem.c_str()), true);
}

} // namespace korvane
