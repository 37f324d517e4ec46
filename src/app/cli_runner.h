#pragma once

// Runs one command of the headless organiser on a started controller: applies the options to
// the controls, checks them before anything is started or written, drives the job through the
// event loop and prints its progress and results.

#include "app/cli_options.h"
#include "controller/controller.h"

#include <QCoreApplication>
#include <string>

namespace korvane {

class CliRunner {
public:
    CliRunner(TForm_Ostrevan& form, const CliOptions& options, QCoreApplication& app)
        : m_form(form)
        , m_options(options)
        , m_app(app)
    {
    }

    // Exit status: 0 when the job ran, 2 on wrong input, 1 when the job could not go on.
    int Run();

private:
    void WaitForStartTimer();
    void ApplyOptions();
    // An empty text when everything is in order, else what is wrong.
    std::string Validate();
    std::string CheckBrain(const std::string& name) const;
    int RunGame();
    int RunTournament(bool start);
    int RunLoad();
    int RunStartUp();
    // Follows a running tournament: a progress line per game; the loop ends with it.
    void WatchTournament();
    // Runs the event loop to the end of the tournament and prints its tables.
    int FinishTournament();
    int ReportFinishedAlready(const std::string& folder) const;
    // Runs the event loop until quit; false when the organiser made no progress for too long
    // or a stop signal came.
    bool Loop();
    void WatchProgress();
    void PrintTables() const;
    int StoppedStatus() const;

    TForm_Ostrevan& m_form;
    const CliOptions& m_options;
    QCoreApplication& m_app;
    double m_lastActivity = 0;
    bool m_stalled = false;
    bool m_liveLine = false;
    bool m_finished = false;
    double m_startTime = 0;
};

} // namespace korvane
