#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <cstdlib>

namespace korvane {

void MainForm::bbStartClick()
{
    if (IsBlankListLine(controls.edP1.text()) || IsBlankListLine(controls.edP2.text())) {
        m_view.ShowMessage("A game needs a player on each side: type a brain's name (or a person's "
                           "name with AI unticked) into both name boxes of the game group.");
        return;
    }
    m_loadedFolder.reset();
    SettingsChanged();
    const std::string first = SeatedPlayer(controls.edP1.text(), controls.chP1.checked());
    const std::string second = SeatedPlayer(controls.edP2.text(), controls.chP2.checked());
    // A person plays one game; brains alone play the match of the games count.
    if (IsPersonName(first) || IsPersonName(second)) {
        TournamentSettings settings = FillTournamentSettings();
        settings.gamesPerPair = 1;
        m_tournament->SetSettings(settings);
    }
    m_tournament->StartMatch(first, second);
}

bool IsPersonName(const std::string& name) { return StartsWithNoCase(name, PersonPrefix); }

std::string SeatedPlayer(const std::string& name, bool brain)
{
    if (brain || IsPersonName(name))
        return name;
    return PersonPrefix + name;
}

void MainForm::sbPauseClick() { m_game->SetPaused(controls.sbPause.down()); }

void MainForm::bbContinueGameClick()
{
    controls.bbContinueGame.setEnabled(false);
    m_game->ContinueAfterPause();
}

void MainForm::lockTournamentControls(bool running)
{
    auto& c = controls;
    // The league (board, rule, openings) is the tournament's own while it runs.
    for (Control* control : std::initializer_list<Control*> { &c.ChBxRandom, &c.chbxDontPlazPats, &c.tbshRecord,
             &c.bbStart, &c.chP1, &c.chP2, &c.edP1, &c.edP2, &c.seBoardSize, &c.rgRule, &c.useOpeningBox,
             &c.randomOpeningBox, &c.mmOpen, &c.openingIndexEdit })
        control->setEnabled(!running);
    c.bgctTournament.setTabEnabled(tabs::Rec, !running);
}

void MainForm::bbStopTournamentClick()
{
    auto& c = controls;
    lockTournamentControls(false);
    for (Control* control : std::initializer_list<Control*> { &c.mmTournament, &c.gbxGame, &c.bbTournament })
        control->setEnabled(true);
    for (Control* control : std::initializer_list<Control*> { &c.bbContinueGames, &c.bbContinueGame, &c.sbPause })
        control->setEnabled(false);
    // The game in progress ends here: its brains are stopped, and the state file keeps the
    // last saved point, from which Load and Continue go on (Continue loads it again).
    m_tournament->Stop();
    m_loadedFolder.reset();
    // A stopped tournament goes on from the tab "rec": Continue loads it and plays on.
    if (m_tournament->TournamentMode && !m_tournament->TournamentFinished && !m_tournament->ReplayMode()) {
        c.edTournamentLoad.setText(c.edTournamentDir.text());
        c.bbContinueTournament.setEnabled(true);
    }
    m_folderLock.Release();
}

void MainForm::BitBtn2Click()
{
    auto& c = controls;
    // The game's number in the file name tells who moves first: odd games start with side 1.
    int sideToMove = m_game->CurPlayerIndex;
    std::string digits;
    for (char ch : c.edRecFileName.text())
        if (ch >= '0' && ch <= '9')
            digits += ch;
    if (!digits.empty() && digits.size() <= 10) {
        const long long n = std::strtoll(digits.c_str(), nullptr, 10);
        if (n <= 2147483647LL)
            sideToMove = n % 2 == 1 ? 1 : 2;
    }
    const std::string path = TournamentFilePath(c.edRecFileName.text());
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines))
        m_view.ShowMessage("Cannot open file \"" + path + "\".");
    m_game->LoadRecord(lines, sideToMove);
    c.mmRecord.setLines(lines);
    c.edP1.setText(m_game->Record().FirstName());
    c.edP2.setText(m_game->Record().SecondName());
}

void MainForm::BitBtn3Click() { m_game->StepRecordMove(); }

} // namespace korvane
