#pragma once

#include "line_io.h"
#include "position.h"
#include "time_budget.h"

#include <chrono>
#include <string>

namespace korvane::brain {

// A brain of the pipe protocol: reads the organiser's commands, keeps the board and answers. The
// protected hooks are the points where a brain may choose what to do; left alone they make a
// well-behaved brain that plays the engine's searched move. The brain's own stones have mark 1
// and the opponent's mark 2, as in the BOARD command. Runs on the program's only thread.
class PipeBrain {
public:
    explicit PipeBrain(std::string name);
    virtual ~PipeBrain() = default;

    // Serves commands until END or the end of the input; the result is the exit status.
    int run(LineReader& input, LineWriter& output);

protected:
    static constexpr int kOwn = 1;
    static constexpr int kOpponent = 2;

    virtual void onStart(); // board size already accepted
    virtual void onMoveRequest(); // the brain is to move
    virtual void onPlay(Move move); // the organiser accepted a suggestion
    virtual Move chooseMove();
    virtual void writeMove(Move move);
    virtual void answer(const std::string& line);
    virtual void onEndOfInput() { } // the organiser closed the pipe without END

    void play(Move move); // puts the own stone down and answers it
    Position& position() { return m_position; }
    const std::string& name() const { return m_name; }
    Move lastOwnMove() const { return m_lastOwn; }
    Move lastOpponentMove() const { return m_lastOpponent; }
    int budgetMs() const { return moveBudgetMs(m_time); }
    LineWriter& output() { return *m_output; }
    virtual bool handle(const std::string& line); // false at END

private:
    void handleBoardLine(const std::string& line);
    void handleStart(const std::string& arguments);
    void handleInfo(const std::string& arguments);
    void handleTurn(const std::string& arguments);
    void handlePlay(const std::string& arguments);
    void handleTakeback(const std::string& arguments);
    std::string aboutLine() const;

    std::string m_name;
    Position m_position;
    TimeInfo m_time;
    Move m_lastOwn;
    Move m_lastOpponent;
    bool m_inBoard = false;
    LineWriter* m_output = nullptr;
};

} // namespace korvane::brain
