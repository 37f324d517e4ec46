#include "controller/form_controls.h"

namespace korvane {

namespace {

void Hide(std::initializer_list<Control*> controls)
{
    for (Control* control : controls)
        control->setVisible(false);
}

void Disable(std::initializer_list<Control*> controls)
{
    for (Control* control : controls)
        control->setEnabled(false);
}

} // namespace

FormControls::FormControls()
{
    rbP1.setGroup({ &rbP1, &rbP2 });
    rbP2.setGroup({ &rbP1, &rbP2 });

    rbP1.setHint(QT_TRANSLATE_NOOP("Korvane", "Begins"));
    rbP2.setHint(QT_TRANSLATE_NOOP("Korvane", "Begins"));
    bbContinueGames.setHint(QT_TRANSLATE_NOOP("Korvane", "Continue at once"));
    mmTournament.setHint(QT_TRANSLATE_NOOP("Korvane", "Brain list, one brain a line"));
    bbTournament.setHint(QT_TRANSLATE_NOOP("Korvane", "Start the tournament"));
    bbStopTournament.setHint(QT_TRANSLATE_NOOP("Korvane", "Stop the tournament"));
    sbPause.setHint(QT_TRANSLATE_NOOP("Korvane", "Pause the game"));
    seGamesCount.setHint(QT_TRANSLATE_NOOP("Korvane", "Games of each pair"));
    se_TimeOut.setHint(QT_TRANSLATE_NOOP("Korvane", "Time for one move"));
    seToler.setHint(QT_TRANSLATE_NOOP("Korvane", "Time a brain may overrun, in ms"));
    chbxTOPartie.setHint(QT_TRANSLATE_NOOP("Korvane", "Limit the time of a whole game"));
    seTOPartie.setHint(QT_TRANSLATE_NOOP("Korvane", "Time for a whole game"));
    chbxStopErr.setHint(QT_TRANSLATE_NOOP("Korvane", "Stop on an error or a timeout"));
    ChBxRandom.setHint(QT_TRANSLATE_NOOP("Korvane", "Brains in random order"));
    chbxDontPlazPats.setHint(QT_TRANSLATE_NOOP("Korvane", "End hopeless games as ties"));
    edTournamentDir.setHint(QT_TRANSLATE_NOOP("Korvane", "Tournament folder"));
    bbLoadTournament.setHint(QT_TRANSLATE_NOOP("Korvane", "Load the saved tournament"));
    bbContinueTournament.setHint(QT_TRANSLATE_NOOP("Korvane", "Finish the unfinished tournament"));
    bbReplay.setHint(QT_TRANSLATE_NOOP("Korvane", "Replay a finished tournament"));
    seIdle.setHint(QT_TRANSLATE_NOOP("Korvane", "Run the brains at the lowest priority"));
    laTurnTime.setHint(QT_TRANSLATE_NOOP("Korvane", "Time the tournament has been played"));
    seTop.setHint(QT_TRANSLATE_NOOP("Korvane", "Keep this window above the windows brains open"));
    seMovePause.setHint(QT_TRANSLATE_NOOP("Korvane", "Pause between moves"));
    gTimePct.setHint(QT_TRANSLATE_NOOP("Korvane", "Games played of all the tournament's games"));
    laMxMM1.setHint(QT_TRANSLATE_NOOP("Korvane", "Most memory a brain of side 1 used"));
    seContinueGamesPause.setHint(QT_TRANSLATE_NOOP("Korvane", "Pause between games"));

    Disable({ &bbContinueGame, &bbContinueGames, &bbContinueTournament, &bbReplay,
        &seTOPartie, &seMem, &sbSimulateMess, &adjustBook2Button });
    Hide({ &mmMoves, &chbxChange, &rgbxRestart, &sbResults, &seMovePause,
        &seContinueGamesPause, &seRemoteMoveWait, &seTop, &sbTournament, &chbxRecUpload,
        &gbxOpenings, &mmFTPBat, &mmFTPSrc });

    mmRecord.readOnly = true;
    sbTournament.setDown(true);
    pa1sec.setColor(colors::SkyBlue);
    pa2Sec.setColor(colors::Side2Panel);
    laThink1.setFontColor(colors::Side1Think);
    laThink2.setFontColor(colors::Side2Think);
    for (Memo* log : { &mmClients, &mmLog, &mmMsg })
        log->readOnly = true;
}

} // namespace korvane
