/*
 * Gives the main window's controls their start state, all in the FormControls constructor. The two
 * Starts radio buttons become one group, and many controls get a hint. A fixed set starts disabled
 * and another starts hidden, a few memos become read-only, and the score panels and think labels
 * get their colours. Two local helpers set one property on a list of controls, so each set is one
 * statement.
 */
#include "controller/form_controls.h"

namespace korvane {

namespace {

// Each pointer is dereferenced, so every entry must point to a live control; an empty list does
// nothing.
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
    // Both calls pass the same list, each button included, so the two buttons share one group.
    firstStartsButton.setGroup({ &firstStartsButton, &secondStartsButton });
    secondStartsButton.setGroup({ &firstStartsButton, &secondStartsButton });

    // QT_TRANSLATE_NOOP only marks the text for Qt's translation tools under the context Korvane
    // and yields it unchanged, so each hint is stored in English; both Starts buttons share one
    // hint.
    firstStartsButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Begins"));
    secondStartsButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Begins"));
    continueGamesButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Continue at once"));
    brainListMemo.setHint(QT_TRANSLATE_NOOP("Korvane", "Brain list, one brain a line"));
    startTournamentButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Start the tournament"));
    stopTournamentButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Stop the tournament"));
    pauseButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Pause the game"));
    gamesPerPairEdit.setHint(QT_TRANSLATE_NOOP("Korvane", "Games of each pair"));
    moveLimitEdit.setHint(QT_TRANSLATE_NOOP("Korvane", "Time for one move"));
    toleranceEdit.setHint(QT_TRANSLATE_NOOP("Korvane", "Time a brain may overrun, in ms"));
    gameLimitBox.setHint(QT_TRANSLATE_NOOP("Korvane", "Limit the time of a whole game"));
    gameLimitEdit.setHint(QT_TRANSLATE_NOOP("Korvane", "Time for a whole game"));
    pauseOnErrorBox.setHint(QT_TRANSLATE_NOOP("Korvane", "Stop on an error or a timeout"));
    randomOrderBox.setHint(QT_TRANSLATE_NOOP("Korvane", "Brains in random order"));
    breakOnTieBox.setHint(QT_TRANSLATE_NOOP("Korvane", "End hopeless games as ties"));
    tournamentFolderEdit.setHint(QT_TRANSLATE_NOOP("Korvane", "Tournament folder"));
    loadTournamentButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Load the saved tournament"));
    continueTournamentButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Finish the unfinished tournament"));
    replayButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Replay a finished tournament"));
    idlePriorityButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Run the brains at the lowest priority"));
    tournamentTimeLabel.setHint(QT_TRANSLATE_NOOP("Korvane", "Time the tournament has been played"));
    stayOnTopButton.setHint(QT_TRANSLATE_NOOP("Korvane", "Keep this window above the windows brains open"));
    movePauseEdit.setHint(QT_TRANSLATE_NOOP("Korvane", "Pause between moves"));
    gamesDoneGauge.setHint(QT_TRANSLATE_NOOP("Korvane", "Games played of all the tournament's games"));
    firstPeakMemoryLabel.setHint(QT_TRANSLATE_NOOP("Korvane", "Most memory a brain of side 1 used"));
    pauseBetweenGamesEdit.setHint(QT_TRANSLATE_NOOP("Korvane", "Pause between games"));

    // Of these, continueTournamentButton is enabled again by onStopClicked when a stopped
    // tournament can go on.
    Disable({ &continueGameButton, &continueGamesButton, &continueTournamentButton, &replayButton,
        &gameLimitEdit, &memoryLimitEdit, &simulatePairButton, &adjustBook2Button });
    Hide({ &moveListMemo, &alternateStartsBox, &restartGroup, &resultsButton, &movePauseEdit,
        &pauseBetweenGamesEdit, &remoteMoveWaitEdit, &stayOnTopButton, &tournamentButton, &uploadRecordsBox,
        &openingsPanel, &ftpScriptMemo, &ftpSourceMemo });

    recordMemo.readOnly = true;
    // tournamentButton starts pressed even though it is hidden just above.
    tournamentButton.setDown(true);
    firstScorePanel.setColor(colors::SkyBlue);
    secondScorePanel.setColor(colors::Side2Panel);
    firstThinkLabel.setFontColor(colors::Side1Think);
    secondThinkLabel.setFontColor(colors::Side2Think);
    // The three log memos are read-only like recordMemo; their text comes from code, as
    // LinkLogMemo adds the link's lines to clientsMemo.
    for (Memo* log : { &clientsMemo, &logMemo, &messageMemo })
        log->readOnly = true;
}

} // namespace korvane
