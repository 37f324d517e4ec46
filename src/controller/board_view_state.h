#pragma once

// What the board view keeps besides the stones: the hand-drawn offsets of every cell, the
// drawing style, the background mask that gives each cell its fill, and the board colours.
// Main thread only.

#include "controller/controls.h"
#include "core/board.h"

#include <array>
#include <random>
#include <string>

namespace korvane {

namespace board_colors {
constexpr Rgb ButtonFace = MakeRgb(240, 240, 240);
constexpr Rgb CrossNormal = MakeRgb(0, 73, 210);
constexpr Rgb RingNormal = MakeRgb(222, 20, 20);
constexpr Rgb EmptyHighlight = MakeRgb(0, 0, 0);
constexpr Rgb CrossHighlight = MakeRgb(64, 131, 255);
constexpr Rgb RingHighlight = MakeRgb(255, 123, 100);
constexpr Rgb CellFrame = MakeRgb(255, 255, 255);
constexpr Rgb LastMoveFrame = MakeRgb(180, 255, 130);
constexpr Rgb FiveFill = MakeRgb(255, 255, 255);
constexpr Rgb MaskLight = MakeRgb(212, 212, 212);
constexpr Rgb MaskDark = MakeRgb(192, 192, 192);
constexpr Rgb ForbiddenMark = MakeRgb(150, 0, 0);
} // namespace board_colors

using CellOffsets = std::array<int, 20>;

struct BoardViewState {
    BoardViewState();

    // Replaces the built-in mask with the picture in path, 20 x 20 pixels at least (a larger
    // board takes as many pixels as it has cells, or the chequer where the picture ends);
    // false (mask unchanged) when the file is missing or not such a picture.
    bool LoadBackgroundMask(const std::string& path);
    // New offsets for a cell, each drawn from 0 .. DeformationLevel.
    void Rejitter(int x, int y, std::mt19937& random);

    Rgb NormalColor(StoneMark mark) const;
    Rgb HighlightColor(StoneMark mark) const;

    std::array<std::array<CellOffsets, MaxBoardSize>, MaxBoardSize> CellJitter {};
    std::array<std::array<Rgb, MaxBoardSize>, MaxBoardSize> BackgroundMask {};
    int DeformationLevel = 1;
    Rgb LastMoveFrameColor = board_colors::LastMoveFrame;
};

} // namespace korvane
