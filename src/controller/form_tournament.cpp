#include "controller/controller.h"

#include "platform/system_actions.h"

#include <QCoreApplication>

namespace korvane {

void TForm_Ostrevan::bbTournamentClick()
{
    auto& c = controls;
    lockTournamentControls(true);
    for (Control* control : std::initializer_list<Control*> { &c.bbContinueTournament, &c.bbReplay,
             &c.mmTournament, &c.gbxGame, &c.bbTournament })
        control->setEnabled(false);
    c.sbPause.setEnabled(true);
    c.sbPause.setDown(false);
    m_game->SetPaused(false);
    c.chbxChange.setChecked(true);
    c.sgResults.setVisible(true);
    SettingsChanged();
    m_tournament->StartTournament();
    StartParallelGames();
}

void TForm_Ostrevan::bbLoadTournamentClick()
{
    controls.edTournamentDir.setText(controls.edTournamentLoad.text());
    SettingsChanged();
    m_tournament->LoadTournament();
}

void TForm_Ostrevan::bbContinueTournamentClick()
{
    auto& c = controls;
    c.edTournamentDir.setText(c.edTournamentLoad.text());
    c.bbTournament.setEnabled(false);
    c.bgctTournament.setActivePage(tabs::New);
    lockTournamentControls(true);
    c.sbPause.setEnabled(true);
    c.bbContinueGames.setEnabled(true);
    SettingsChanged();
    m_tournament->ContinueTournament();
}

void TForm_Ostrevan::bbReplayClick()
{
    auto& c = controls;
    c.bbTournament.setEnabled(false);
    c.bgctTournament.setActivePage(tabs::New);
    lockTournamentControls(true);
    SettingsChanged();
    m_tournament->Replay();
}

void TForm_Ostrevan::tiTournamentRestartTimer()
{
    controls.tiTournamentRestart.setEnabled(false);
    bbLoadTournamentClick();
    if (!m_tournament->TournamentFinished)
        bbContinueTournamentClick();
}

void TForm_Ostrevan::tiShutDownPCTimer()
{
    controls.tiShutDownPC.setEnabled(false);
    PowerOff(platformSettings.powerOffCommand);
    QCoreApplication::exit(0);
}

} // namespace korvane
