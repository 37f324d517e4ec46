/*
 * Runs the pipe protocol loop: each line is dispatched by its upper-cased first word to a handler
 * that updates the Position and answers through the LineWriter. Between BOARD and DONE, every line
 * goes to handleBoardLine instead, so that state ends only at DONE. Moves pass through the virtual
 * hooks, so a subclass changes play by overriding onMoveRequest, chooseMove, writeMove or answer.
 * The last own and opponent moves are kept beside the board and reset wherever it is cleared.
 */
#include "pipe_brain.h"

#include "move_text.h"
#include "search.h"

namespace korvane::brain {

PipeBrain::PipeBrain(std::string name)
    : m_name(std::move(name))
{
}

int PipeBrain::run(LineReader& input, LineWriter& output)
{
    // Answers write through this pointer, so nothing may answer before run has set it.
    m_output = &output;
    // END returns at once without onEndOfInput; only the end of the input calls that hook.
    while (const auto line = input.next()) {
        if (!handle(*line))
            return 0;
    }
    onEndOfInput();
    return 0;
}

bool PipeBrain::handle(const std::string& line)
{
    const std::string word = commandWord(line);
    const std::string arguments(commandArguments(line));
    // Checked before the command word, so even END inside a board block is taken as a board line
    // and ignored.
    if (m_inBoard) {
        handleBoardLine(line);
    } else if (word == "END") {
        return false;
    } else if (word == "START") {
        handleStart(arguments);
    } else if (word == "INFO") {
        handleInfo(arguments);
    } else if (word == "BEGIN") {
        onMoveRequest();
    } else if (word == "TURN") {
        handleTurn(arguments);
    } else if (word == "BOARD") {
        // BOARD gives no answer of its own; the move is asked for at DONE.
        m_position.clear();
        m_lastOwn = m_lastOpponent = Move {};
        m_inBoard = true;
    } else if (word == "PLAY") {
        handlePlay(arguments);
    } else if (word == "TAKEBACK") {
        handleTakeback(arguments);
    } else if (word == "RESTART") {
        m_position.clear();
        m_lastOwn = m_lastOpponent = Move {};
        answer("OK");
    } else if (word == "ABOUT") {
        answer(aboutLine());
    } else if (word == "RECTSTART") {
        answer("ERROR rectangular boards are not supported");
    } else {
        answer("UNKNOWN " + line);
    }
    return true;
}

// Lines between BOARD and DONE; a line that is not "x,y,1" or "x,y,2" on a free cell is skipped.
void PipeBrain::handleBoardLine(const std::string& line)
{
    if (commandWord(line) == "DONE") {
        m_inBoard = false;
        onMoveRequest();
        return;
    }
    const auto values = parseIntegers(line, 3);
    if (!values)
        return;
    const Move move { (*values)[0], (*values)[1] };
    const int owner = (*values)[2];
    // A stone with another owner value or on an occupied cell is dropped silently, and each last
    // move ends as the last stone of that owner accepted in the block.
    if ((owner == kOwn || owner == kOpponent) && m_position.place(move, owner))
        (owner == kOwn ? m_lastOwn : m_lastOpponent) = move;
}

void PipeBrain::handleStart(const std::string& arguments)
{
    const auto size = parseIntegers(arguments, 1);
    // A refused size leaves the board and last moves as they were.
    if (!size || (*size)[0] != kBoardSize) {
        answer("ERROR only a board of size " + std::to_string(kBoardSize) + " is supported");
        return;
    }
    m_position.clear();
    m_lastOwn = m_lastOpponent = Move {};
    onStart();
}

void PipeBrain::handleInfo(const std::string& arguments)
{
    const std::string key = commandWord(arguments);
    const auto value = parseIntegers(commandArguments(arguments), 1);
    // Keys whose value is not one integer are ignored, as are keys other than the three below.
    if (!value)
        return;
    if (key == "TIMEOUT_TURN")
        m_time.timeoutTurn = (*value)[0];
    else if (key == "TIMEOUT_MATCH")
        m_time.timeoutMatch = (*value)[0];
    else if (key == "TIME_LEFT")
        m_time.timeLeft = (*value)[0];
}

void PipeBrain::handleTurn(const std::string& arguments)
{
    const auto move = parseMove(arguments);
    // place refuses an occupied cell, so no stone is put down and no move is asked for.
    if (!move || !m_position.place(*move, kOpponent)) {
        answer("ERROR bad or occupied cell in TURN " + arguments);
        return;
    }
    m_lastOpponent = *move;
    onMoveRequest();
}

void PipeBrain::handlePlay(const std::string& arguments)
{
    const auto move = parseMove(arguments);
    // Only the cell is checked here; the stone is put down by onPlay, which by default goes
    // through play.
    if (!move || !m_position.isFree(*move)) {
        answer("ERROR bad or occupied cell in PLAY " + arguments);
        return;
    }
    onPlay(*move);
}

void PipeBrain::handleTakeback(const std::string& arguments)
{
    const auto move = parseMove(arguments);
    if (!move || !m_position.remove(*move)) {
        answer("ERROR no stone to take back at " + arguments);
        return;
    }
    // Taking back a remembered last move forgets it, because the move before it is not kept.
    for (Move* last : { &m_lastOwn, &m_lastOpponent })
        if (*last == *move)
            *last = Move {};
    answer("OK");
}

std::string PipeBrain::aboutLine() const
{
    return "name=\"" + m_name + "\", version=\"1.0\", author=\"Korvane\", country=\"CZ\"";
}

void PipeBrain::onStart()
{
    answer("OK");
}

void PipeBrain::onMoveRequest()
{
    const Move move = chooseMove();
    if (!move.isValid()) {
        answer("ERROR the board is full");
        return;
    }
    play(move);
}

void PipeBrain::onPlay(Move move)
{
    play(move);
}

Move PipeBrain::chooseMove()
{
    Searcher searcher(m_position);
    return searcher.choose(kOwn, { budgetMs(), SearchLimits::kDefaultDepth }).move;
}

void PipeBrain::writeMove(Move move)
{
    answer(formatMove(move));
}

void PipeBrain::answer(const std::string& line)
{
    m_output->writeLine(line);
}

void PipeBrain::play(Move move)
{
    // The answer is written even when place refuses the cell, so an occupied cell chosen by an
    // override still reaches the organiser.
    if (m_position.place(move, kOwn))
        m_lastOwn = move;
    writeMove(move);
}

} // namespace korvane::brain
