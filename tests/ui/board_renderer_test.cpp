/*
 * Checks the board renderer pixel by pixel. Each test draws into an image through RenderBoard,
 * BoardPicture or DrawCell. It then samples single pixels, or counts the pixels of one colour
 * inside a cell's 18 x 18 square. The helpers below place every cell through CellLeft and CellTop,
 * so the tests follow changes of cell placement; the 18 x 18 frame and the 344 x 345 picture are
 * fixed numbers. Later tests cover hand-drawn deformation and jitter, mapping mouse positions to
 * cells, and saving a picture as BMP through the controller fixture.
 */
#include "controller/board_renderer.h"
#include "support/controller_fixture.h"
#include "support/test_support.h"

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace korvane::test {
namespace {

// Draws into a fresh RGB32 image of the default board size; with no last move given, a
// value-initialised Move is passed on.
QImage Render(const Board& board, const BoardViewState& view, Move last = {})
{
    QImage image(BoardPixelWidth, BoardPixelHeight, QImage::Format_RGB32);
    RenderBoard(image, board, view, last);
    return image;
}

Rgb PixelAt(const QImage& image, int x, int y)
{
    // qRed, qGreen and qBlue drop the alpha channel, so results compare equal to Rgb values
    // whatever alpha the image holds.
    const QRgb p = image.pixel(x, y);
    return MakeRgb(qRed(p), qGreen(p), qBlue(p));
}

// The 18 x 18 square of a cell including its frame.
QRect CellSquare(int x, int y)
{
    // The frame starts two pixels left of and above CellLeft and CellTop, so adjusted(1, 1, -1,
    // -1) leaves the 16 x 16 interior from CellLeft - 1 to CellLeft + 14.
    return QRect(CellLeft(x) - 2, CellTop(y) - 2, 18, 18);
}

int CountColor(const QImage& image, const QRect& area, Rgb color)
{
    int n = 0;
    // QRect's right() and bottom() are inclusive, so an 18 x 18 square scans all 324 pixels.
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            n += PixelAt(image, x, y) == color;
    return n;
}

TEST(BoardRendererTest, EmptyCellsAreFramedAndFilledFromTheMask)
{
    BoardViewState view;
    const Rgb fill = MakeRgb(10, 200, 30);
    view.BackgroundMask[3][4] = fill;
    const QImage image = Render(Board {}, view);
    ASSERT_EQ(image.size(), QSize(344, 345));
    const QRect square = CellSquare(3, 4);
    // Every one of the 256 interior pixels must take the mask colour, so no frame or stone pixel
    // may reach inside an empty cell.
    EXPECT_EQ(CountColor(image, square.adjusted(1, 1, -1, -1), fill), 16 * 16);
    for (QPoint corner :
        { square.topLeft(), square.topRight(), square.bottomLeft(), square.bottomRight() })
        EXPECT_EQ(PixelAt(image, corner.x(), corner.y()), board_colors::CellFrame);
    // Neighbouring cells share their border line; the margins keep the panel's colour.
    EXPECT_EQ(CellSquare(4, 4).left(), square.right());
    // Row 0 is margin while row 2 already lies on the first cells' frame, as the pixels at (0, 0)
    // and (0, 2) show.
    EXPECT_EQ(PixelAt(image, 0, 2), board_colors::CellFrame);
    EXPECT_EQ(PixelAt(image, 340, 342), board_colors::CellFrame);
    for (QPoint margin : { QPoint(0, 0), QPoint(341, 100), QPoint(100, 343), QPoint(343, 344) })
        EXPECT_EQ(PixelAt(image, margin.x(), margin.y()), board_colors::ButtonFace);
    // The built-in mask is made of two light greys.
    EXPECT_EQ(PixelAt(image, CellLeft(0) + 3, CellTop(0) + 3), view.BackgroundMask[0][0]);
    // Two cells next to each other in the default mask must differ, or the check above could pass
    // with any single grey.
    EXPECT_NE(view.BackgroundMask[0][0], view.BackgroundMask[1][0]);
}

TEST(BoardRendererTest, StonesInNormalColoursAndTheLastMoveInItsFrame)
{
    BoardViewState view;
    Board board {};
    // Mark 1 is drawn as a cross and Mark 2 as a ring, as the colour counts below check.
    board[5][5].Mark = 1;
    board[6][5].Mark = 2;
    const QImage image = Render(board, view, Move { 6, 5 });
    // The two diagonals of the cross meet in the middle of the cell.
    EXPECT_EQ(PixelAt(image, CellLeft(5) + 6, CellTop(5) + 6), board_colors::CrossNormal);
    EXPECT_GT(CountColor(image, CellSquare(5, 5), board_colors::CrossNormal), 30);
    EXPECT_GT(CountColor(image, CellSquare(6, 5), board_colors::RingNormal), 30);
    // The last stone keeps its normal colour but gets the frame, also on the shared border.
    const QRect last = CellSquare(6, 5);
    // Both the whole top row and the whole left column of the last move's square, 18 pixels each,
    // take the frame colour, including the column shared with cell (5, 5).
    for (int k = 0; k < 18; ++k) {
        EXPECT_EQ(PixelAt(image, last.left() + k, last.top()), MakeRgb(180, 255, 130));
        EXPECT_EQ(PixelAt(image, last.left(), last.top() + k), MakeRgb(180, 255, 130));
    }
    // Five pixels into the neighbour's top edge, away from the shared column, the plain frame
    // colour remains.
    EXPECT_EQ(PixelAt(image, CellSquare(5, 5).left() + 5, CellSquare(5, 5).top()),
        board_colors::CellFrame);
}

TEST(BoardRendererTest, APictureOfAnyBoardSizeHoldsAllItsCellsAndNothingBeyond)
{
    // Sizes below and above the default 20 check that the picture grows and shrinks with the
    // board.
    for (int size : { 5, 15, 19, 32 }) {
        SCOPED_TRACE(size);
        Board board {};
        board.size = size;
        // A ring in the bottom-right cell and a cross in the bottom-left cell test the last row
        // and the last column.
        board[size - 1][size - 1].Mark = 2;
        board[0][size - 1].Mark = 1;
        const QImage picture = BoardPicture(board, BoardViewState {}, Move { size - 1, size - 1 });
        ASSERT_EQ(picture.size(), QSize(BoardPixelWidthFor(size), BoardPixelHeightFor(size)));
        EXPECT_GT(CountColor(picture, CellSquare(size - 1, size - 1), board_colors::RingNormal), 30);
        EXPECT_GT(CountColor(picture, CellSquare(0, size - 1), board_colors::CrossNormal), 30);
        EXPECT_EQ(PixelAt(picture, CellSquare(size - 1, size - 1).right(), CellSquare(size - 1, size - 1).top()),
            board_colors::LastMoveFrame);
        // The margin right of and below the last cell keeps the panel's colour, as on 20 x 20.
        EXPECT_EQ(PixelAt(picture, picture.width() - 1, picture.height() - 1), board_colors::ButtonFace);
        EXPECT_EQ(PixelAt(picture, picture.width() - 3, picture.height() / 2), board_colors::ButtonFace);
    }
}

TEST(BoardRendererTest, WinningFiveCellIsFilledWhiteWithTheHighlightMark)
{
    QImage image = Render(Board {}, BoardViewState {});
    CellDrawing cell;
    cell.x = 2;
    cell.y = 3;
    cell.frameColor = board_colors::LastMoveFrame;
    cell.fillColor = board_colors::FiveFill;
    cell.markColor = board_colors::CrossHighlight;
    cell.markType = 1;
    {
        // The painter lives in its own scope, so its destructor ends painting before any pixel is
        // read.
        QPainter painter(&image);
        DrawCell(painter, cell, 1);
    }
    const int l = CellLeft(2), t = CellTop(3);
    // The row just above CellTop is inside the interior, so white there shows that the fill covers
    // it.
    EXPECT_EQ(PixelAt(image, l + 6, t - 1), MakeRgb(255, 255, 255));
    EXPECT_EQ(PixelAt(image, l + 6, t + 6), board_colors::CrossHighlight);
    EXPECT_EQ(PixelAt(image, l - 2, t + 6), board_colors::LastMoveFrame);
    EXPECT_EQ(CountColor(image, CellSquare(2, 3), MakeRgb(192, 192, 192)), 0);
}

// A board with crosses and rings spread over it, and their cells.
Board MixedBoard(std::vector<Move>& stones)
{
    Board board {};
    for (int i = 0; i < 40; ++i) {
        Move m { (i * 7) % DefaultBoardSize, (i * 3 + i / 20) % DefaultBoardSize };
        board[m.x][m.y].Mark = StoneMark(1 + i % 2);
        stones.push_back(m);
    }
    return board;
}

TEST(BoardRendererTest, ExactStyleDrawsTheSamePixelsWhateverTheRandomGeneratorGives)
{
    std::vector<Move> stones;
    const Board board = MixedBoard(stones);
    BoardViewState exact;
    exact.DeformationLevel = 0;
    // The reference view has DeformationLevel 0 and was never jittered; every seeded view must
    // match it pixel for pixel.
    const QImage reference = Render(board, exact, stones.back());
    for (unsigned seed : { 1u, 7u, 42u, 1234u, 99999u }) {
        std::mt19937 random(seed);
        BoardViewState view;
        view.DeformationLevel = 0;
        for (const Move& m : stones)
            view.Rejitter(m.x, m.y, random);
        EXPECT_EQ(Render(board, view, stones.back()), reference) << "seed " << seed;
    }
}

TEST(BoardRendererTest, BackToExactStyleRingsBecomeEllipsesWhileCrossesKeepTheirOffsets)
{
    Board board {};
    board[4][4].Mark = 1;
    board[8][4].Mark = 2;
    BoardViewState plain;
    plain.DeformationLevel = 0;
    BoardViewState drawn = plain;
    for (Move m : { Move { 4, 4 }, Move { 8, 4 } })
        for (int k = 0; k < 20; ++k)
            drawn.CellJitter[m.x][m.y][k] = (k % 3 == 0) ? 2 : 0;
    const QImage expected = Render(board, plain);
    const QImage actual = Render(board, drawn);
    // At level 0 the ring ignores its jitter, while the cross still moves with it, so only the
    // cross's square differs from the plain picture.
    EXPECT_EQ(actual.copy(CellSquare(8, 4)), expected.copy(CellSquare(8, 4)));
    EXPECT_NE(actual.copy(CellSquare(4, 4)), expected.copy(CellSquare(4, 4)));
}

TEST(BoardRendererTest, HandDrawnRingShiftsItsLowerLeftPartByD14OnlyLikeAPig)
{
    Board board {};
    board[10][10].Mark = 2;
    const QRect square = CellSquare(10, 10);
    for (int level : { 1, 2 }) {
        BoardViewState straight;
        straight.DeformationLevel = level;
        BoardViewState shifted = straight;
        // Only jitter value 14 of the ring's cell changes between the two views.
        shifted.CellJitter[10][10][14] = 2;
        const QImage a = Render(board, straight).copy(square);
        const QImage b = Render(board, shifted).copy(square);
        if (level == 1) {
            EXPECT_EQ(a, b) << "d14 is not used like a human";
            continue;
        }
        int changed = 0, changedAbove = 0;
        // The ring's middle row lies 7 pixels below the cell's top, 9 below the square's.
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++changed;
                    // Row 9 of the square is the ring's middle row, so y < 10 counts changes at or
                    // above it; any change must lie strictly below the middle row.
                    changedAbove += y < 9 + 1;
                }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(changedAbove, 0);
    }
}

TEST(BoardRendererTest, HandDrawnAndExactRingsDiffer)
{
    Board board {};
    board[0][0].Mark = 2;
    BoardViewState view;
    view.DeformationLevel = 1;
    const QImage hand = Render(board, view);
    // The top stroke of the thirteen-point ring runs two pixels below the cell's top.
    EXPECT_EQ(PixelAt(hand, CellLeft(0) + 7, CellTop(0) + 2), board_colors::RingNormal);
    view.DeformationLevel = 0;
    EXPECT_NE(Render(board, view).copy(CellSquare(0, 0)), hand.copy(CellSquare(0, 0)));
}

TEST(BoardRendererTest, MousePositionToCell)
{
    struct Case {
        double x, y;
        std::optional<Move> cell;
    };
    // Expected cells follow (coordinate − 10) / 17 rounded half to even, and any result outside 0
    // to 19 gives no cell. For example, 35.5 gives 25.5 / 17 = 1.5, which rounds to 2, while 1.4
    // gives about −0.506, which rounds to −1 and so gives no cell.
    const Case cases[] = {
        { 10, 10, Move { 0, 0 } },
        { 18.5, 10, Move { 0, 0 } }, // 0.5 rounds to even
        { 35.5, 10, Move { 2, 0 } }, // 1.5 rounds to even
        { 27, 44, Move { 1, 2 } },
        { 1.5, 10, Move { 0, 0 } }, // -0.5 rounds to zero
        { 1.4, 10, std::nullopt },
        { 333, 337, Move { 19, 19 } },
        { 341.5, 10, std::nullopt }, // 19.5 rounds to 20: the right margin
        { 343, 10, std::nullopt },
        { 10, 341.5, std::nullopt },
        { 10, -20, std::nullopt },
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoardCellAt(c.x, c.y), c.cell) << c.x << "," << c.y;
}

using BoardPictureTest = ControllerTest;

TEST_F(BoardPictureTest, SavesTheRenderedBoardAsBmpAndNothingOnFailure)
{
    Game& game = form->game();
    game.PlaceMove(7, 8, 1, 0);
    const std::string path = home.file("board.bmp");
    // The saved file is read back as BMP and converted to RGB32 before comparing, since the loaded
    // image may come in another format.
    ASSERT_TRUE(SaveBoardPicture(game.board, form->boardView, game.LastMove, path));
    QImage saved(QString::fromStdString(path), "BMP");
    ASSERT_EQ(saved.size(), QSize(344, 345));
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
        BoardPicture(game.board, form->boardView, game.LastMove));
    EXPECT_EQ(PixelAt(saved, CellLeft(7) + 6, CellTop(8) + 6), board_colors::CrossNormal);

    const std::string nowhere = home.file("missing/board.bmp");
    // A path into a directory that does not exist must fail and leave no file behind.
    EXPECT_FALSE(SaveBoardPicture(game.board, form->boardView, game.LastMove, nowhere));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    // No temporary file stays behind next to the good picture.
    int pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(home.path()))
        pictures += entry.path().filename().string().rfind("board", 0) == 0;
    EXPECT_EQ(pictures, 1);
}

} // namespace
} // namespace korvane::test
