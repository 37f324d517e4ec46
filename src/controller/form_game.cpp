#include "controller/controller.h"

#include "core/text_util.h"
#include "platform/text_file.h"
#include "tournament/tournament_files.h"

#include <cstdlib>

namespace korvane {

void MainForm::onPlayGameClicked()
{
    if (IsBlankListLine(controls.firstSeatEdit.text()) || IsBlankListLine(controls.secondSeatEdit.text())) {
        m_view.ShowMessage("A game needs a player on each side: type a brain's name (or a person's "
                           "name with AI unticked) into both name boxes of the game group.");
        return;
    }
    m_loadedFolder.reset();
    SettingsChanged();
    const std::string first = SeatedPlayer(controls.firstSeatEdit.text(), controls.firstSeatBrainBox.checked());
    const std::string second = SeatedPlayer(controls.secondSeatEdit.text(), controls.secondSeatBrainBox.checked());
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

void MainForm::onPauseClicked() { m_game->SetPaused(controls.pauseButton.down()); }

void MainForm::onContinueGameClicked()
{
    controls.continueGameButton.setEnabled(false);
    m_game->ContinueAfterPause();
}

void MainForm::lockTournamentControls(bool running)
{
    auto& c = controls;
    // The league (board, rule, openings) is the tournament's own while it runs.
    for (Control* control : std::initializer_list<Control*> { &c.randomOrderBox, &c.breakOnTieBox, &c.recordTab,
             &c.playGameButton, &c.firstSeatBrainBox, &c.secondSeatBrainBox, &c.firstSeatEdit, &c.secondSeatEdit, &c.boardSizeEdit, &c.ruleGroup, &c.useOpeningBox,
             &c.randomOpeningBox, &c.openingsMemo, &c.openingIndexEdit })
        control->setEnabled(!running);
    c.settingsTabs.setTabEnabled(tabs::Rec, !running);
}

void MainForm::onStopClicked()
{
    auto& c = controls;
    lockTournamentControls(false);
    for (Control* control : std::initializer_list<Control*> { &c.brainListMemo, &c.gameGroup, &c.startTournamentButton })
        control->setEnabled(true);
    for (Control* control : std::initializer_list<Control*> { &c.continueGamesButton, &c.continueGameButton, &c.pauseButton })
        control->setEnabled(false);
    // The game in progress ends here: its brains are stopped, and the state file keeps the
    // last saved point, from which Load and Continue go on (Continue loads it again).
    m_tournament->Stop();
    m_loadedFolder.reset();
    // A stopped tournament goes on from the tab "rec": Continue loads it and plays on.
    if (m_tournament->TournamentMode && !m_tournament->TournamentFinished && !m_tournament->ReplayMode()) {
        c.loadFolderEdit.setText(c.tournamentFolderEdit.text());
        c.continueTournamentButton.setEnabled(true);
    }
    m_folderLock.Release();
}

void MainForm::onLoadRecordClicked()
{
    auto& c = controls;
    // The game's number in the file name tells who moves first: odd games start with side 1.
    int sideToMove = m_game->CurPlayerIndex;
    std::string digits;
    for (char ch : c.recordFileEdit.text())
        if (ch >= '0' && ch <= '9')
            digits += ch;
    if (!digits.empty() && digits.size() <= 10) {
        const long long n = std::strtoll(digits.c_str(), nullptr, 10);
        if (n <= 2147483647LL)
            sideToMove = n % 2 == 1 ? 1 : 2;
    }
    const std::string path = TournamentFilePath(c.recordFileEdit.text());
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines))
        m_view.ShowMessage("Cannot open file \"" + path + "\".");
    m_game->LoadRecord(lines, sideToMove);
    c.recordMemo.setLines(lines);
    c.firstSeatEdit.setText(m_game->Record().FirstName());
    c.secondSeatEdit.setText(m_game->Record().SecondName());
}

void MainForm::onNextRecordMoveClicked() { m_game->StepRecordMove(); }

} // namespace korvane
