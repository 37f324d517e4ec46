#include "controller/controller.h"

#include "platform/text_file.h"

#include <cstdlib>

namespace korvane {

void TForm_Ostrevan::bbStartClick()
{
    SettingsChanged();
    m_tournament->StartMatch(controls.edP1.text(), controls.edP2.text());
}

void TForm_Ostrevan::sbPauseClick() { m_game->SetPaused(controls.sbPause.down()); }

void TForm_Ostrevan::bbContinueGameClick()
{
    controls.bbContinueGame.setEnabled(false);
    m_game->ContinueAfterPause();
}

void TForm_Ostrevan::lockTournamentControls(bool running)
{
    auto& c = controls;
    for (Control* control : std::initializer_list<Control*> { &c.ChBxRandom, &c.chbxDontPlazPats, &c.tbshRecord })
        control->setEnabled(!running);
    c.bgctTournament.setTabEnabled(tabs::Rec, !running);
}

void TForm_Ostrevan::bbStopTournamentClick()
{
    auto& c = controls;
    lockTournamentControls(false);
    for (Control* control : std::initializer_list<Control*> { &c.mmTournament, &c.gbxGame, &c.bbTournament })
        control->setEnabled(true);
    for (Control* control : std::initializer_list<Control*> { &c.bbContinueGames, &c.bbContinueGame, &c.sbPause })
        control->setEnabled(false);
    // The game in progress ends here: its brains are stopped, and the state file keeps the
    // last saved point, from which Load and Continue go on.
    m_tournament->Stop();
}

void TForm_Ostrevan::BitBtn2Click()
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

void TForm_Ostrevan::BitBtn3Click() { m_game->StepRecordMove(); }

} // namespace korvane
