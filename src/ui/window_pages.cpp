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
    auto* layout = new Layout(group);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    if (content)
        layout->addWidget(content);
    return group;
}

QWidget* NewTournamentPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(2, 2, 2, 2);
    columns->addWidget(
        Group<QVBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "Brain list"), MakeWidget(c.mmTournament)), 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    auto* buttons = new QHBoxLayout;
    for (Button* button : { &c.bbTournament, &c.bbStopTournament, &c.sbPause })
        buttons->addWidget(MakeWidget(*button));
    right->addLayout(buttons);
    auto* count = new QFormLayout;
    count->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Games per pair")), MakeWidget(c.seGamesCount));
    count->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Board size")), MakeWidget(c.seBoardSize));
    right->addLayout(count);
    right->addWidget(MakeWidget(c.rgRule));
    right->addWidget(MakeWidget(c.chbxForbidden));
    QGroupBox* timeout = Group<QGridLayout>(QT_TRANSLATE_NOOP("Korvane", "Timeout [s]"));
    auto* times = static_cast<QGridLayout*>(timeout->layout());
    times->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "Move")), 0, 0);
    times->addWidget(MakeWidget(c.se_TimeOut), 0, 1);
    times->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "Tolerance")), 1, 0);
    times->addWidget(MakeWidget(c.seToler), 1, 1);
    times->addWidget(MakeWidget(c.chbxTOPartie), 2, 0);
    times->addWidget(MakeWidget(c.seTOPartie), 2, 1);
    right->addWidget(timeout);
    QGroupBox* memory = Group<QHBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "Memory"));
    memory->layout()->addWidget(MakeWidget(c.chbxMem));
    memory->layout()->addWidget(MakeWidget(c.seMem));
    memory->layout()->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "MB")));
    right->addWidget(memory);
    for (CheckBox* box : { &c.chbxStopErr, &c.ChBxRandom, &c.chbxDontPlazPats })
        right->addWidget(MakeWidget(*box));
    right->addWidget(StaticText(QT_TRANSLATE_NOOP("Korvane", "Tournament folder")));
    right->addWidget(MakeWidget(c.edTournamentDir));
    right->addWidget(MakeWidget(c.sbResults));
    right->addStretch();
    columns->addLayout(right, 1);
    return page;
}

QWidget* NetPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    QGroupBox* link = Group<QFormLayout>(QT_TRANSLATE_NOOP("Korvane", "TCP connection"));
    auto* form = static_cast<QFormLayout*>(link->layout());
    form->addRow(MakeWidget(c.chbxServer));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Port")), MakeWidget(c.edPort));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "IP")), MakeWidget(c.edIP));
    form->addRow(MakeWidget(c.buConnect), MakeWidget(c.sbSimulateMess));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Parallel games")), MakeWidget(c.seParallel));
    column->addWidget(link);
    column->addWidget(LogMemo(c.mmClients), 1);
    return page;
}

QWidget* RecordPage(FormControls& c)
{
    auto* page = new QWidget;
    BindCommon(c.tbshRecord, page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto* folder = new QFormLayout;
    folder->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Replay folder")), MakeWidget(c.edTournamentLoad));
    column->addLayout(folder);
    for (Button* button : { &c.bbLoadTournament, &c.bbContinueTournament, &c.bbReplay })
        column->addWidget(MakeWidget(*button));
    QGroupBox* debug = Group<QGridLayout>(QT_TRANSLATE_NOOP("Korvane", "Debug"));
    auto* grid = static_cast<QGridLayout*>(debug->layout());
    grid->addWidget(MakeWidget(c.edRecFileName), 0, 0, 1, 2);
    grid->addWidget(MakeWidget(c.BitBtn2), 1, 0);
    grid->addWidget(MakeWidget(c.BitBtn3), 1, 1);
    column->addWidget(debug);
    column->addStretch();
    return page;
}

QWidget* RankingPage(MainForm& form)
{
    auto& c = form.controls;
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Frame_Results1"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    // A selected row's hint is the grid's tooltip; nothing above the grid moves it.
    QTableView* grid = MakeWidget(
        c.StringGrid1, [](int, int row, int rowCount) { return RankingCellColors(row, rowCount); });
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged,
        [&form](const QModelIndex& current) {
            form.Frame_Results1StringGrid1SelectCell(current.row());
        });
    column->addWidget(grid, 1);
    return page;
}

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

QWidget* OtherPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    columns->setContentsMargins(2, 2, 2, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(MakeWidget(c.RadioGroup_Deformation));
    left->addWidget(MakeWidget(c.chbxPaint));
    for (Button* button : { &c.sbLight, &c.changeBeginningButton, &c.seIdle })
        left->addWidget(MakeWidget(*button));
    for (CheckBox* box : { &c.chbxShutDown, &c.chbxBeep, &c.chbxErrBitmap, &c.chbxRecUpload })
        left->addWidget(MakeWidget(*box));
    left->addStretch();
    columns->addLayout(left);
    QGroupBox* publish = Group<QFormLayout>(QT_TRANSLATE_NOOP("Korvane", "Html+FTP"));
    auto* form = static_cast<QFormLayout*>(publish->layout());
    form->setRowWrapPolicy(QFormLayout::WrapAllRows);
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "File(html)")), MakeWidget(c.edHtmlFile));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "FTP Server")), MakeWidget(c.edFTPSer));
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "User name")), MakeWidget(c.edFTPUser));
    QLineEdit* password = MakeWidget(c.meFTPPassw);
    password->setEchoMode(QLineEdit::Password);
    form->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Password")), password);
    form->addRow(MakeWidget(c.sbFTP), MakeWidget(c.sbFTPVisible));
    columns->addWidget(publish, 1);
    return page;
}

QWidget* TablePage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    QTableView* table = MakeWidget(c.sgResults, ResultsCellColors, QPoint(5, 2));
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    table->setFont(font);
    row->addWidget(table, 1);
    auto* side = new QVBoxLayout;
    side->addStretch();
    side->addWidget(MakeWidget(c.bbRemote));
    row->addLayout(side);
    return page;
}

QWidget* TemporaryPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MakeWidget(c.sgResTmp), 2);
    row->addWidget(MakeWidget(c.mmRecord), 1);
    QGroupBox* html = Group<QVBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "HTML"), MakeWidget(c.mmHtml));
    // The FTP log, until the remote view takes it into its wait window.
    QPlainTextEdit* ftpLog = MakeWidget(c.Memo1);
    ftpLog->setReadOnly(true);
    html->layout()->addWidget(ftpLog);
    row->addWidget(html, 1);
    return page;
}

QWidget* MessagePage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LogMemo(c.mmMsg), 1);
    row->addWidget(MakeWidget(c.mmFTPBat));
    row->addWidget(MakeWidget(c.mmFTPSrc));
    return page;
}

QWidget* RemotePage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imRemote"));
    picture->setMinimumWidth(120);
    row->addWidget(picture);
    auto* controls = new QFormLayout;
    controls->addRow(MakeWidget(c.BitBtn4), MakeWidget(c.SpeedButton6));
    controls->addRow(StaticText(QT_TRANSLATE_NOOP("Korvane", "Replay move delay [ms]")), MakeWidget(c.seRemoteReplWait));
    controls->addRow(MakeWidget(c.seRemoteMoveWait));
    controls->addRow(MakeWidget(c.bbTable));
    row->addLayout(controls);
    QGroupBox* favourites
        = Group<QVBoxLayout>(QT_TRANSLATE_NOOP("Korvane", "Favourite brains"), MakeWidget(c.mmBeep));
    favourites->layout()->addWidget(MakeWidget(c.CheckBox1));
    favourites->layout()->addWidget(MakeWidget(c.waitForClickBox));
    row->addWidget(favourites, 1);
    return page;
}

QWidget* OpeningsPage(FormControls& c)
{
    auto* page = new QWidget;
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(MakeWidget(c.mmOpen), 1);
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
    group->setObjectName(QStringLiteral("gbxTournament"));
    group->setFixedWidth(259);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* tabs = new QTabWidget;
    tabs->setDocumentMode(true);
    tabs->setUsesScrollButtons(false);
    QWidget* pages[] = { NewTournamentPage(c), NetPage(c), RecordPage(c), RankingPage(form),
        LogMemo(c.mmLog), HelpPage(), OtherPage(c) };
    for (int i = 0; i < int(c.bgctTournament.tabs().size()); ++i)
        tabs->addTab(pages[i], Translated(c.bgctTournament.tabs()[i]));
    BindPages(c.bgctTournament, tabs);
    layout->addWidget(tabs);
    return group;
}

QTabWidget* BuildResultsPages(MainForm& form)
{
    auto& c = form.controls;
    auto* tabs = new QTabWidget;
    tabs->setTabPosition(QTabWidget::East);
    QWidget* pages[]
        = { TablePage(c), TemporaryPage(c), MessagePage(c), RemotePage(c), OpeningsPage(c) };
    for (int i = 0; i < int(c.pgcResults.tabs().size()); ++i)
        tabs->addTab(pages[i], Translated(c.pgcResults.tabs()[i]));
    BindPages(c.pgcResults, tabs);
    return tabs;
}

} // namespace korvane
