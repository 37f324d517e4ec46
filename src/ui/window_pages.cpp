/*
 * Lays out the pages of the two tab widgets: the tournament group's seven settings pages and the
 * five results pages. Their widgets are made by the control binders from the form's controls. Each
 * tab is captioned from its page control's tab text, translated. BindPages then keeps the current
 * page and the control in step. Captions are marked with QT_TRANSLATE_NOOP so the translation
 * tools find them, and Translated shows them at run time.
 */
#include "ui/window_pages.h"

#include "controller/board_renderer.h"
#include "controller/controller.h"
#include "ui/control_binding.h"
#include "ui/grid_binding.h"
#include "ui/window_panels.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace korvane {

namespace {

// A memo widget in the log look. The log font is applied, and the log background and white text
// are set through the palette rather than a style sheet.
QPlainTextEdit* LogMemo(Memo& memo)
{
    QPlainTextEdit* widget = MakeWidget(memo);
    widget->setFont(LogFont());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, ToQColor(colors::LogBackground));
    palette.setColor(QPalette::Text, Qt::white);
    widget->setPalette(palette);
    return widget;
}

// A titled group; the title is the English text, shown in the window's language.
template <typename Layout> QGroupBox* Group(const char* title, QWidget* content = nullptr)
{
    auto* group = new QGroupBox(Translated(title));
    // The layout is parented to the group and becomes its layout. Callers that fill it later reach
    // it through group->layout() and cast it back to Layout.
    auto* layout = new Layout(group);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    // Without content the group starts empty.
    if (content)
        layout->addWidget(content);
    return group;
}

// The first settings page: the brain list on the left; on the right, the buttons, counts, rule,
// limits, options and folder. Both columns get the same stretch, so they share the width equally.
QWidget* NewTournamentPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(2, 2, 2, 2);
    columns->addWidget(
        Group<QVBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "Brain list"), MakeWidget(c.brainListMemo)), 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* buttons = new QHBoxLayout;
    // The list gives the buttons their order from left to right.
    for (Button* button : { &c.startTournamentButton, &c.stopTournamentButton, &c.pauseButton })
        buttons->addWidget(MakeWidget(*button));
    right->addLayout(buttons);
    auto* count = new QFormLayout;
    count->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Games per pair")), MakeWidget(c.gamesPerPairEdit));
    count->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Board size")), MakeWidget(c.boardSizeEdit));
    right->addLayout(count);
    right->addWidget(MakeWidget(c.ruleGroup));
    right->addWidget(MakeWidget(c.showForbiddenBox));
    QGroupBox* timeout = Group<QGridLayout>(QT_TRANSLATE_NOOP("Korvane", "Timeout [s]"));
    // The cast holds because Group<QGridLayout> made this layout.
    auto* times = static_cast<QGridLayout*>(timeout->layout());
    times->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "Move")), 0, 0);
    times->addWidget(MakeWidget(c.moveLimitEdit), 0, 1);
    times->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "Tolerance")), 1, 0);
    times->addWidget(MakeWidget(c.toleranceEdit), 1, 1);
    // The third row pairs the game limit's check box with its edit.
    times->addWidget(MakeWidget(c.gameLimitBox), 2, 0);
    times->addWidget(MakeWidget(c.gameLimitEdit), 2, 1);
    right->addWidget(timeout);
    QGroupBox* memory = Group<QHBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "Memory"));
    memory->layout()->addWidget(MakeWidget(c.memoryLimitBox));
    memory->layout()->addWidget(MakeWidget(c.memoryLimitEdit));
    memory->layout()->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "MB")));
    right->addWidget(memory);
    for (CheckBox* box : { &c.pauseOnErrorBox, &c.randomOrderBox, &c.breakOnTieBox })
        right->addWidget(MakeWidget(*box));
    right->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "Tournament folder")));
    right->addWidget(MakeWidget(c.tournamentFolderEdit));
    right->addWidget(MakeWidget(c.resultsButton));
    right->addStretch();
    columns->addLayout(right, 1);
    return page;
}

// Connection settings sit above the clients log, which takes the page's remaining height.
QWidget* NetPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    QGroupBox* link = Group<QFormLayout>(QT_TRANSLATE_NOOP("Korvane", "TCP connection"));
    auto* form = static_cast<QFormLayout*>(link->layout());
    // A row with one widget spans both columns of the form.
    form->addRow(MakeWidget(c.serverBox));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Port")), MakeWidget(c.portEdit));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "IP")), MakeWidget(c.serverAddressEdit));
    form->addRow(MakeWidget(c.connectButton), MakeWidget(c.simulatePairButton));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Parallel games")), MakeWidget(c.parallelGamesEdit));
    column->addWidget(link);
    column->addWidget(LogMemo(c.clientsMemo), 1);
    return page;
}

QWidget* RecordPage(FormControls& c)
{
    auto* page = new QWidget;
    // The page itself is bound to the record tab control, so its enabled state, visibility and
    // hint follow that control.
    BindCommon(c.recordTab, page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto* folder = new QFormLayout;
    folder->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Replay folder")), MakeWidget(c.loadFolderEdit));
    column->addLayout(folder);
    for (Button* button : { &c.loadTournamentButton, &c.continueTournamentButton, &c.replayButton })
        column->addWidget(MakeWidget(*button));
    QGroupBox* debug = Group<QGridLayout>(QT_TRANSLATE_NOOP("Korvane", "Debug"));
    auto* grid = static_cast<QGridLayout*>(debug->layout());
    // The record file edit spans both columns, above the two buttons.
    grid->addWidget(MakeWidget(c.recordFileEdit), 0, 0, 1, 2);
    grid->addWidget(MakeWidget(c.loadRecordButton), 1, 0);
    grid->addWidget(MakeWidget(c.nextRecordMoveButton), 1, 1);
    column->addWidget(debug);
    column->addStretch();
    return page;
}

// Takes the whole form, not only its controls, because a row change is reported to the form.
QWidget* RankingPage(MainForm& form)
{
    auto& c = form.controls;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("rankingPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    // A selected row's hint is the grid's tooltip; nothing above the grid moves it.
    QTableView* grid = MakeWidget(
        c.rankingGrid, [](int, int row, int rowCount) { return RankingCellColors(row, rowCount); });
    // Whole rows are selected, one at a time.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // The current index, not the selection, reports the row, so keyboard moves report too. An
    // invalid current index passes row -1.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged,
        [&form](const QModelIndex& current) {
            form.onRankingRowSelected(current.row());
        });
    column->addWidget(grid, 1);
    return page;
}

// Fixed HTML help; it is not passed through the translation.
QWidget* HelpPage()
{
    auto* help = new QTextBrowser;
    help->setHtml(QStringLiteral(
        "<h3>One tournament on several PCs</h3>"
        "<ol><li>Start the organiser on every PC with the same brain list, games count, "
        "tournament folder and time-outs.</li>"
        "<li>On the server tick <b>Server</b> (tab \"net\"), press <b>connect</b>, then "
        "<b>START</b>.</li>"
        "<li>On each client enter the server's IP address and the same port, then press "
        "<b>connect</b>.</li></ol>"
        "<p>The server deals the pairs to the clients and collects their match results.</p>"));
    return help;
}

// Drawing and option controls go on the left. The Html+FTP group on the right takes the spare
// width.
QWidget* OtherPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(MakeWidget(c.markDrawingGroup));
    left->addWidget(MakeWidget(c.paintBox));
    for (Button* button : { &c.lightButton, &c.changeBeginningButton, &c.idlePriorityButton })
        left->addWidget(MakeWidget(*button));
    for (CheckBox* box : { &c.shutDownBox, &c.beepBox, &c.errorPicturesBox, &c.uploadRecordsBox })
        left->addWidget(MakeWidget(*box));
    left->addStretch();
    columns->addLayout(left);
    QGroupBox* publish = Group<QFormLayout>(QT_TRANSLATE_NOOP("Korvane", "Html+FTP"));
    auto* form = static_cast<QFormLayout*>(publish->layout());
    // Each label sits above its field instead of beside it.
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "File(html)")), MakeWidget(c.htmlFileEdit));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "FTP Server")), MakeWidget(c.ftpServerEdit));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "User name")), MakeWidget(c.ftpUserEdit));
    QLineEdit* password = MakeWidget(c.ftpPasswordEdit);
    // The typed characters are masked.
    password->setEchoMode(QLineEdit::Password);
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Password")), password);
    form->addRow(MakeWidget(c.ftpButton), MakeWidget(c.ftpVisibleButton));
    columns->addWidget(publish, 1);
    return page;
}

// The cross table is painted with ResultsCellColors. Its text box starts 5 px right and 2 px down
// from each cell's top left, in a bold fixed-pitch font. The remote button sits at the foot of a
// side column.
QWidget* TablePage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    QTableView* table = MakeWidget(c.crossTableGrid, ResultsCellColors, QPoint(5, 2));
    QFont font(QStringLiteral("Courier New"));
    // The TypeWriter hint picks a fixed-pitch font where Courier New is not found.
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    table->setFont(font);
    row->addWidget(table, 1);
    auto* side = new QVBoxLayout;
    // The stretch above pushes the button to the bottom.
    side->addStretch();
    side->addWidget(MakeWidget(c.remoteButton));
    row->addLayout(side);
    return page;
}

// Stretches 2, 1 and 1 give the start-side grid half the width and the record memo and HTML group
// a quarter each. For 800 px that is about 400, 200 and 200.
QWidget* TemporaryPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MakeWidget(c.startSideGrid), 2);
    row->addWidget(MakeWidget(c.recordMemo), 1);
    QGroupBox* html = Group<QVBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "HTML"), MakeWidget(c.htmlMemo));
    // The FTP log, until the remote view takes it into its wait window.
    QPlainTextEdit* ftpLog = MakeWidget(c.ftpLogMemo);
    ftpLog->setReadOnly(true);
    html->layout()->addWidget(ftpLog);
    row->addWidget(html, 1);
    return page;
}

// The message log takes the spare width; the two FTP memos keep their own size.
QWidget* MessagePage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LogMemo(c.messageMemo), 1);
    row->addWidget(MakeWidget(c.ftpScriptMemo));
    row->addWidget(MakeWidget(c.ftpSourceMemo));
    return page;
}

// The picture label is bound to no control here. It gets only an object name and a minimum width
// of 120 px.
QWidget* RemotePage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("remotePicture"));
    picture->setMinimumWidth(120);
    row->addWidget(picture);
    auto* controls = new QFormLayout;
    controls->addRow(MakeWidget(c.remoteConnectButton), MakeWidget(c.remoteContinueButton));
    controls->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Replay move delay [ms]")), MakeWidget(c.remoteReplayWaitEdit));
    controls->addRow(MakeWidget(c.remoteMoveWaitEdit));
    controls->addRow(MakeWidget(c.tableButton));
    row->addLayout(controls);
    QGroupBox* favourites
        = Group<QVBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "Favourite brains"), MakeWidget(c.beepMemo));
    favourites->layout()->addWidget(MakeWidget(c.remoteBeepBox));
    favourites->layout()->addWidget(MakeWidget(c.waitForClickBox));
    row->addWidget(favourites, 1);
    return page;
}

// The openings memo takes the width; its options stand in a column at the side, pushed to the top.
QWidget* OpeningsPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MakeWidget(c.openingsMemo), 1);
    auto* side = new QVBoxLayout;
    side->addWidget(MakeWidget(c.useOpeningBox));
    side->addWidget(MakeWidget(c.randomOpeningBox));
    side->addWidget(MakeWidget(c.openingIndexEdit));
    side->addStretch();
    row->addLayout(side);
    return page;
}

} // namespace

QGroupBox* BuildTournamentGroup(MainForm& form)
{
    auto& c = form.controls;
    auto* group = new QGroupBox(Translated(QT_TRANSLATE_NOOP("Korvane", "Tournament")));
    group->setObjectName(QStringLiteral("tournamentGroup"));
    // At a fixed 259 px the group does not grow with the window. With no scroll buttons, all seven
    // tabs must fit in the bar.
    group->setFixedWidth(259);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(false);
    // The pages follow the settings tab control's order, and the log page is the log memo itself.
    // The loop adds one page per tab text, so the tab texts must number no more than the seven
    // pages here.
    QWidget* pages[] = { NewTournamentPage(c), NetPage(c), RecordPage(c), RankingPage(form),
        LogMemo(c.logMemo), HelpPage(), OtherPage(c) };
    for (int i = 0; i < int(c.settingsTabs.tabs().size()); ++i)
        tabs->addTab(pages[i], Translated(c.settingsTabs.tabs()[i]));
    // Bound once the tabs exist, so the control's active page has a tab to select.
    BindPages(c.settingsTabs, tabs);
    layout->addWidget(tabs);
    return group;
}

QTabWidget* BuildResultsPages(MainForm& form)
{
    auto& c = form.controls;
    auto* tabs = new QTabWidget;
    // The tabs stand on the right edge.
    tabs->setTabPosition(QTabWidget::East);
    // Five pages in the order of the results tab control's texts. Table and Remote are the pages
    // the window's two buttons switch between.
    QWidget* pages[]
        = { TablePage(c), TemporaryPage(c), MessagePage(c), RemotePage(c), OpeningsPage(c) };
    for (int i = 0; i < int(c.resultsTabs.tabs().size()); ++i)
        tabs->addTab(pages[i], Translated(c.resultsTabs.tabs()[i]));
    BindPages(c.resultsTabs, tabs);
    return tabs;
}

} // namespace korvane
