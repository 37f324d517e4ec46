#pragma once

// FilePlayer plays a file brain: for every move it runs the brain once in the home folder,
// waits for it to exit within the wait limit, and reads its answer from "tah.dat" and its
// message from "msg.dat". ComputeMove runs on the player's thread; KillBrain and QueryMemory run
// on the main thread, also while the brain runs.

#include "players/gomo_player.h"

#include <memory>
#include <string>

namespace korvane {

class ChildProcess;

class FilePlayer : public Player {
public:
    FilePlayer(std::int32_t tolerance, bool idlePriority, PlayerEnvironment environment,
        std::string brainParams);

    const char* ClassName() const override { return "FilePlayer"; }
    void ComputeMove() override;
    void KillBrain(bool keepReader) override;
    std::uint32_t QueryMemory() override;
    // Why the last move asked for gave none, in words; empty after a move.
    std::string GetErrorText() override;

    // The command line the next run starts the brain with.
    std::string CommandLine() const;

private:
    // Runs the brain once; returns how its run ended when that explains a missing move
    // (a failed start, an exit status other than 0, the time-out), else empty.
    std::string RunBrain(bool& timedOut);
    void PrepareWindowsRunner();
    std::shared_ptr<ChildProcess> StartProcess(std::string& why);
    // The move and the message; returns the answer line as read.
    std::string ReadBrainFiles(int& x, int& y, std::string& message) const;
    std::string HomeFile(const char* name) const;
    // The folder of the protocol files, where the brain runs.
    const std::string& ProtocolDir() const;

    // The brain run of the move in progress; shared with the waiting thread, so that the main
    // thread can kill it while the player's thread still waits on it.
    std::shared_ptr<ChildProcess> m_process;
    std::string m_brainParams;
    std::string m_failure;
};

} // namespace korvane
