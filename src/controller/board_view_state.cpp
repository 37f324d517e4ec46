/*
 * Holds the board view's per-cell drawing data. It keeps a background mask, built-in as a chequer
 * or loaded from a picture, random offsets per cell for the hand-drawn look, and the choice of
 * normal and highlight colours for a mark.
 */
#include "controller/board_view_state.h"

#include <QImage>
#include <QString>
#include <algorithm>

namespace korvane {

BoardViewState::BoardViewState()
{
    // Two light greys in a chequered pattern.
    for (int x = 0; x < MaxBoardSize; ++x)
        for (int y = 0; y < MaxBoardSize; ++y)
            BackgroundMask[x][y] = (x + y) % 2 ? board_colors::MaskDark : board_colors::MaskLight;
}

bool BoardViewState::LoadBackgroundMask(const std::string& path)
{
    QImage image;
    // A failed load or a picture smaller than 20 x 20 returns false before any cell is changed.
    if (!image.load(QString::fromStdString(path)) || image.width() < DefaultBoardSize
        || image.height() < DefaultBoardSize)
        return false;
    // Only pixels inside both the picture and MaxBoardSize are copied; the other cells keep their
    // chequer colour.
    for (int x = 0; x < std::min(image.width(), MaxBoardSize); ++x)
        for (int y = 0; y < std::min(image.height(), MaxBoardSize); ++y) {
            QRgb pixel = image.pixel(x, y);
            BackgroundMask[x][y] = MakeRgb(qRed(pixel), qGreen(pixel), qBlue(pixel));
        }
    return true;
}

void BoardViewState::Rejitter(int x, int y, std::mt19937& random)
{
    // The range is inclusive, so level 0 makes every offset 0 and marks are drawn without
    // displacement.
    std::uniform_int_distribution<int> offset(0, DeformationLevel);
    for (int& d : CellJitter.at(x).at(y))
        d = offset(random);
}

Rgb BoardViewState::NormalColor(StoneMark mark) const
{
    switch (mark) {
    case 1:
        return board_colors::CrossNormal;
    case 2:
        return board_colors::RingNormal;
    // An empty cell's mark colour is the same as the board's background.
    default:
        return board_colors::ButtonFace;
    }
}

Rgb BoardViewState::HighlightColor(StoneMark mark) const
{
    switch (mark) {
    case 1:
        return board_colors::CrossHighlight;
    case 2:
        return board_colors::RingHighlight;
    default:
        return board_colors::EmptyHighlight;
    }
}

} // namespace korvane
