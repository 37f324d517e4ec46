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

    rbP1.setHint("Begins");
    rbP2.setHint("Begins");
    bbContinueGames.setHint("Pokračuj hned");
    mmTournament.setHint("AI list");
    bbTournament.setHint("Spusť turnaj/Start tournament");
    bbStopTournament.setHint("Ukonči turnaj/Stop tournament");
    sbPause.setHint("Pozastav hru/Pause game");
    seGamesCount.setHint("Games count");
    se_TimeOut.setHint("Move timeout");
    seToler.setHint("Timeout toleration");
    chbxTOPartie.setHint("Use game timeout");
    seTOPartie.setHint("Game timeout");
    chbxStopErr.setHint("Stop on error or timeout");
    ChBxRandom.setHint("Random AI order");
    chbxDontPlazPats.setHint("Skip tie positions");
    edTournamentDir.setHint("Tournament dir");
    bbLoadTournament.setHint("Nahraj uložený turnaj");
    bbContinueTournament.setHint("Dohraj nedokončný turnaj");
    bbReplay.setHint("Přehraje kompletní dohraný turnaj");
    seIdle.setHint("Spouštět AI s nejnižší prioritou (on idle)");
    laTurnTime.setHint("Doba trvání turnaje");
    seTop.setHint("Aby nebyl vidět vyskakující dosová okna, zamáčkni tohle");
    seMovePause.setHint("Délka pauzy mezi tahy");
    seContinueGamesPause.setHint("Délka pauzy mezi partiemi");

    Disable({ &chP1, &chP2, &bbContinueGame, &bbContinueGames, &bbContinueTournament, &bbReplay,
        &seTOPartie, &seMem, &sbSimulateMess, &SpeedButton1 });
    Hide({ &mmMoves, &bbStart, &BitBtn1, &chbxChange, &rgbxRestart, &sbResults, &seMovePause,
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
