/*
 * Turns the classes of a cell's four lines into one score and stores that score for every
 * combination in a lookup table. The table is filled by calling threatScore on each combination,
 * so a lookup always gives the same result as a direct call.
 */
#include "threat_score.h"

namespace korvane::brain {
namespace {

constexpr std::array<int, 9> kClassWeight {
    0, // None
    1, // One
    10, // Two
    40, // OpenTwo
    50, // Three
    kOpenThreeWeight, // OpenThree
    kFourWeight, // Four
    kWinningScore, // OpenFour
    kFiveScore, // Five
};

} // namespace

int threatScore(const std::array<LineClass, 4>& classes)
{
    std::array<int, 9> count {};
    int sum = 0;
    for (LineClass lineClass : classes) {
        ++count[static_cast<int>(lineClass)];
        sum += kClassWeight[static_cast<int>(lineClass)];
    }
    const int fours = count[static_cast<int>(LineClass::Four)];
    const int openThrees = count[static_cast<int>(LineClass::OpenThree)];
    // The checks run from the strongest threat down, so the first match wins; Four, Four,
    // OpenThree, None gives kWinningScore, not kFourThreeScore.
    if (count[static_cast<int>(LineClass::Five)] > 0)
        return kFiveScore;
    if (count[static_cast<int>(LineClass::OpenFour)] > 0 || fours >= 2)
        return kWinningScore;
    if (fours > 0 && openThrees > 0)
        return kFourThreeScore;
    if (openThrees >= 2)
        return kDoubleThreeScore;
    return sum;
}

const std::array<int, kClassCombinations>& threatScoreTable()
{
    static const std::array<int, kClassCombinations> table = [] {
        std::array<int, kClassCombinations> scores {};
        for (int index = 0; index < kClassCombinations; ++index) {
            std::array<LineClass, 4> classes {};
            // Base-9 digits are taken from the last line backwards: index 10 puts 1 in classes[3],
            // then rest 1 puts 1 in classes[2], and classes[0] and classes[1] stay None.
            for (int i = 3, rest = index; i >= 0; --i, rest /= kClassCount)
                classes[i] = static_cast<LineClass>(rest % kClassCount);
            scores[index] = threatScore(classes);
        }
        return scores;
    }();
    return table;
}

} // namespace korvane::brain
