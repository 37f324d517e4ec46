/*
 * Builds the main window's regions around its tab pages: the board framed by four coordinate
 * panels, the game group holding one player group per seat, the openings group and the status bar.
 * Each builder creates a new container and fills it with widgets that MakeWidget creates from the
 * controls in FormControls, so the controller reaches the widgets only through those controls.
 * Sizes are mostly fixed in pixels. The board panel uses no layout at all: its children are placed
 * by absolute geometry derived from the renderer's cell and board measures.
 */
#include "ui/window_panels.h"

#include "controller/board_renderer.h"
#include "controller/form_controls.h"
#include "ui/board_widget.h"
#include "ui/control_binding.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korvane {

namespace {

constexpr int CoordinateBand = 14; // height of the panels above and below the board
constexpr int CoordinateColumn = 17; // width of the panels left and right of it
constexpr int StatusBarHeight = 16;
constexpr int StatusGaugeWidth = 60;

// One white coordinate panel with the labels "0" .. "19" in grey, one per cell.
QWidget* CoordinatePanel(const char* name, bool columns, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setAutoFillBackground(true);
    // Setting autoFillBackground first makes the panel paint its Window colour, so the white set
    // here is drawn and not just stored.
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::gray);
    panel->setPalette(palette);
    QFont font = panel->font();
    font.setPixelSize(9);
    panel->setFont(font);
    // One label per cell of the default board size, placed by setGeometry with no layout. Column
    // labels are CellPixels wide and start 2 pixels left of their cell; row labels are CellPixels
    // tall and start 2 pixels above theirs. For i = 0 on columns, the label's x is CellLeft(0) -
    // 2.
    for (int i = 0; i < DefaultBoardSize; ++i) {
        auto* label = new QLabel(QString::number(i), panel);
        label->setAlignment(Qt::AlignCenter);
        if (columns)
            label->setGeometry(CellLeft(i) - 2, 0, CellPixels, CoordinateBand);
        else
            label->setGeometry(0, CellTop(i) - 2, CoordinateColumn, CellPixels);
    }
    return panel;
}

// Grid rows are fixed: the name across both columns on row 0, the AI box and start button on row
// 1, "Win" and the score on row 2. Captions go in column 0 and gauges in column 1, both from row 3
// on.
QGroupBox* PlayerGroup(const char* title, Edit& name, CheckBox& ai, RadioButton& starts,
    Label& score, std::initializer_list<std::pair<Gauge*, Label*>> bars, Gauge& currentMemory)
{
    auto* group = new QGroupBox(Translated(title));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setVerticalSpacing(2);
    grid->addWidget(MakeWidget(name), 0, 0, 1, 2);
    grid->addWidget(MakeWidget(ai), 1, 0);
    grid->addWidget(MakeWidget(starts), 1, 1);
    grid->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "Win")), 2, 0);
    QLabel* scorePanel = MakeWidget(score);
    MakeDisplayOnly(scorePanel);
    scorePanel->setAlignment(Qt::AlignCenter);
    grid->addWidget(scorePanel, 2, 1);
    int row = 3;
    // The three captions always take rows 3 to 5. The bars line up with them only when the caller
    // passes three pairs, as BuildGameGroup does.
    for (const char* caption : { QT_TRANSLATE_NOOP("Korvane", "T-move"), QT_TRANSLATE_NOOP("Korvane", "T-game"), QT_TRANSLATE_NOOP("Korvane", "RAM") })
        grid->addWidget(StaticText(caption), row++, 0);
    row = 3;
    for (auto [gauge, label] : bars) {
        QWidget* bar = MakeLabelledGauge(*gauge, *label);
        MakeDisplayOnly(bar);
        grid->addWidget(bar, row++, 1);
    }
    // After three bars the loop leaves row at 6, so this thin 4-pixel bar sits under the RAM bar
    // with no caption of its own.
    QProgressBar* thin = MakeWidget(currentMemory);
    thin->setTextVisible(false);
    thin->setFixedHeight(4);
    MakeDisplayOnly(thin);
    grid->addWidget(thin, row, 1);
    // The name, the AI box and the start side are the seat's own: with AI unticked a person
    // takes the seat and moves by clicking the board.
    return group;
}

} // namespace

QLabel* StaticText(const char* text)
{
    return new QLabel(Translated(text));
}

QFont LogFont()
{
    QFont font(QStringLiteral("Lucida Console"));
    font.setStyleHint(QFont::Monospace);
    // Falls back when the family is not installed. The pixel size is set afterwards, so both the
    // preferred font and the fallback come out at 11 pixels.
    if (!QFontDatabase::families().contains(font.family()))
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    return font;
}

QWidget* MakeLabelledGauge(Gauge& gauge, Label& label)
{
    auto* box = new QWidget;
    auto* stack = new QGridLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    QProgressBar* bar = MakeWidget(gauge);
    bar->setTextVisible(false);
    bar->setFixedHeight(16);
    QLabel* text = MakeWidget(label);
    text->setAlignment(Qt::AlignCenter);
    // Both in one cell: the label lies on the bar.
    stack->addWidget(bar, 0, 0);
    stack->addWidget(text, 0, 0);
    return box;
}

QWidget* BuildBoardPanel(BoardWidget* board)
{
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("boardArea"));
    // The area is the board plus one coordinate column on each side and one band above and below,
    // with 2 more pixels of height. The board is then moved to (CoordinateColumn, CoordinateBand),
    // exactly into that gap.
    area->setFixedSize(
        CoordinateColumn * 2 + BoardPixelWidth, CoordinateBand * 2 + BoardPixelHeight + 2);
    // Reparenting gives the area ownership of the board. Because the area has no layout, the move
    // below is the board's only positioning.
    board->setParent(area);
    board->move(CoordinateColumn, CoordinateBand);
    // The bottom panel starts where the board ends, one band plus the board's height from the top.
    const int below = CoordinateBand + BoardPixelHeight;
    CoordinatePanel("topCoordinates", true, area)
        ->setGeometry(CoordinateColumn, 0, BoardPixelWidth, CoordinateBand);
    CoordinatePanel("bottomCoordinates", true, area)
        ->setGeometry(CoordinateColumn, below, BoardPixelWidth, CoordinateBand);
    CoordinatePanel("leftCoordinates", false, area)
        ->setGeometry(0, CoordinateBand, CoordinateColumn, BoardPixelHeight);
    CoordinatePanel("rightCoordinates", false, area)
        ->setGeometry(
            CoordinateColumn + BoardPixelWidth, CoordinateBand, CoordinateColumn, BoardPixelHeight);
    return area;
}

QGroupBox* BuildGameGroup(FormControls& c)
{
    auto* group = new QGroupBox(Translated(QT_TRANSLATE_NOOP("Korvane", "Game")));
    // While a tournament runs the game group is disabled; a disabled Qt group would grey every
    // gauge in it. Its player groups take no input anyway and the Continue buttons follow their
    // own states, so the group only keeps its name here and its displays stay readable.
    group->setObjectName(QString::fromStdString(c.gameGroup.name()));
    group->setFixedWidth(148);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(3, 3, 3, 3);
    column->setSpacing(2);
    // Each seat's three gauge/label pairs go to the think-time, game-time and RAM rows in that
    // order. The thin current-memory gauge is passed separately.
    column->addWidget(PlayerGroup(QT_TRANSLATE_NOOP("Korvane", "Player 1"), c.firstSeatEdit, c.firstSeatBrainBox, c.firstStartsButton, c.firstScorePanel,
        { { &c.firstThinkGauge, &c.firstThinkLabel }, { &c.firstGameTimeGauge, &c.firstGameTimeLabel },
            { &c.firstPeakMemoryGauge, &c.firstMemoryLabel } },
        c.firstMemoryGauge));
    column->addWidget(PlayerGroup(QT_TRANSLATE_NOOP("Korvane", "Player 2"), c.secondSeatEdit, c.secondSeatBrainBox, c.secondStartsButton, c.secondScorePanel,
        { { &c.secondThinkGauge, &c.secondThinkLabel }, { &c.secondGameTimeGauge, &c.secondGameTimeLabel },
            { &c.secondPeakMemoryGauge, &c.secondMemoryLabel } },
        c.secondMemoryGauge));
    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(MakeWidget(c.moveLabel));
    moveRow->addStretch();
    moveRow->addWidget(MakeWidget(c.firstPeakMemoryLabel));
    column->addLayout(moveRow);
    QProgressBar* played = MakeWidget(c.gamesPlayedGauge);
    played->setFixedHeight(14);
    column->addWidget(played);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeWidget(c.continueGameButton));
    buttons->addWidget(MakeWidget(c.continueGamesButton));
    column->addLayout(buttons);
    // One game of the two seats, outside any tournament.
    auto* single = new QHBoxLayout;
    // Stretch factor 1 gives the play button all the spare width of its row, beside the stop
    // button.
    single->addWidget(MakeWidget(c.playGameButton), 1);
    single->addWidget(MakeWidget(c.stopGameButton));
    column->addLayout(single);
    column->addStretch();
    return group;
}

QGroupBox* BuildOpeningsGroup(FormControls& c)
{
    auto* group = new QGroupBox(Translated(QT_TRANSLATE_NOOP("Korvane", "Openings")));
    BindCommon(c.openingsPanel, group);
    group->setFixedWidth(164);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(2);
    int row = 0;
    grid->addWidget(MakeWidget(c.cleanLevelEdit), row, 0);
    grid->addWidget(MakeWidget(c.symmetryEdit), row++, 1);
    // Six boxes laid out two per row. Box i goes to row + i / 2, column i % 2, so i = 5 lands on
    // row + 2, column 1. That is why row advances by 3 afterwards; a different box count needs a
    // matching step.
    const std::initializer_list<CheckBox*> boxes { &c.autoAdjustBox, &c.swapMarksBox, &c.randomSecondBrainBox,
        &c.halfTimeBox, &c.randomOpponentBox, &c.randomOpponentAllBox };
    int i = 0;
    for (CheckBox* box : boxes)
        grid->addWidget(MakeWidget(*box), row + i / 2, i % 2), ++i;
    row += 3;
    grid->addWidget(MakeWidget(c.book1List), row, 0);
    grid->addWidget(MakeWidget(c.book2List), row++, 1);
    grid->addWidget(MakeWidget(c.openingExtentLabel), row++, 0, 1, 2);
    grid->addWidget(MakeWidget(c.shortAdjustGauge), row, 0);
    grid->addWidget(MakeWidget(c.longAdjustGauge), row++, 1);
    grid->addWidget(MakeWidget(c.openingWinsLabel), row, 0);
    grid->addWidget(MakeWidget(c.openingLossesLabel), row++, 1);
    const std::initializer_list<Button*> buttons { &c.refreshOpeningsButton, &c.transformOpeningButton,
        &c.testFindButton, &c.cleanBooksButton, &c.adjustBooksButton, &c.adjustAgainButton, &c.shrinkBooksButton,
        &c.exportSourceButton, &c.adjustBook2Button };
    i = 0;
    // The nine buttons fill rows two by two, so the ninth (i = 8) sits alone in column 0 of row +
    // 4.
    for (Button* button : buttons)
        grid->addWidget(MakeWidget(*button), row + i / 2, i % 2), ++i;
    // Row 3 is the last checkbox row, holding the two random-opponent boxes. It receives the
    // group's spare height.
    grid->setRowStretch(3, 1);
    return group;
}

QWidget* BuildStatusBar(FormControls& c)
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setFixedHeight(StatusBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Every status gauge gets the same 60-pixel width, so the labels between them keep their
    // places.
    auto gauge = [](Gauge& g) {
        QProgressBar* widget = MakeWidget(g);
        widget->setFixedWidth(StatusGaugeWidth);
        return widget;
    };
    row->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "   RAM ")));
    row->addWidget(gauge(c.ramGauge));
    row->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "   Virt  ")));
    row->addWidget(gauge(c.virtualMemoryGauge));
    row->addWidget(MakeWidget(c.bookCountsLabel));
    QLabel* hint = MakeWidget(c.hintLabel);
    // A minimum width of 1 overrides the label's text-based minimum. Together with stretch 1, this
    // lets a long hint shrink into the space left over instead of widening the fixed-height bar.
    hint->setMinimumWidth(1);
    row->addWidget(hint, 1);
    row->addWidget(MakeWidget(c.tournamentTimeLabel));
    row->addWidget(gauge(c.gamesDoneGauge));
    row->addWidget(MakeWidget(c.versionLabel));
    return bar;
}

} // namespace korvane
