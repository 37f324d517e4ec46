#pragma once

// A controller in a fresh home folder with a recording view, started up as the program does.

#include "controller/controller.h"
#include "support/recording_view.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <memory>

namespace korvane::test {

class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureQtApp();
        PutBinDirOnPath();
        BeforeStartUp();
        form = std::make_unique<MainForm>(home.path(), view);
        form->FormCreate();
    }

    // Runs before the controller exists: a test can put settings files into the home folder.
    virtual void BeforeStartUp() {}

    // Lines of a file of the tournament folder "Test".
    std::vector<std::string> TournamentFileLines(const std::string& name);

    TempDir home;
    RecordingView view;
    std::unique_ptr<MainForm> form;
};

} // namespace korvane::test
