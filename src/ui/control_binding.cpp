/*
 * Connects the controls of the form model (Edit, Label, CheckBox, Memo, ListBox and others) to Qt
 * widgets in both directions. Each MakeWidget creates a widget and calls BindCommon for its name,
 * enabled state, visibility and hint. Follow then registers an observer that copies the control's
 * state into the widget after every change, and also once right away. Qt signals carry the user's
 * input back into the control. Observers hold the widget through a QPointer, so a change that
 * arrives after the widget is deleted is ignored. Most observers write under a QSignalBlocker so
 * the widget's own change signal does not feed the value back into the control.
 */
#include "ui/control_binding.h"

#include <QCoreApplication>

#include "controller/board_renderer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <memory>

namespace korvane {

namespace {

// Runs update(widget) on every change of the control while the widget lives, and once now.
template <typename W, typename F> void Follow(Control& control, W* widget, F update)
{
    // The QPointer turns null when the widget is deleted; the control may outlive its widget, so
    // every observer call checks it first.
    QPointer<W> guarded(widget);
    control.observe([guarded, update](ChangeKind kind, int index) {
        if (guarded)
            update(guarded.data(), kind, index);
    });
    // The first call, with Property and index -1, brings the widget to the control's current state
    // before any change arrives.
    update(widget, ChangeKind::Property, -1);
}

QString ColorName(Rgb rgb)
{
    return ToQColor(rgb).name();
}

void ApplyLabelColors(QLabel* widget, const Label& label)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ToQColor(label.fontColor()));
    // Labels of the button-face colour let the window show through.
    const bool filled = label.color() != MakeRgb(240, 240, 240);
    if (filled)
        palette.setColor(QPalette::Window, ToQColor(label.color()));
    widget->setAutoFillBackground(filled);
    widget->setPalette(palette);
}

QString JoinLines(const std::vector<std::string>& lines)
{
    QStringList all;
    all.reserve(int(lines.size()));
    for (const std::string& line : lines)
        all.append(QString::fromStdString(line));
    return all.join(QLatin1Char('\n'));
}

void RemoveFirstBlock(QPlainTextEdit* widget)
{
    QTextCursor cursor(widget->document());
    cursor.movePosition(QTextCursor::Start);
    // Selects from the start to the start of the next block, which takes the first line and its
    // line break. With a single block it selects to the end instead, which empties the document.
    if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

// Model to widget for a memo: whole text only when the lines were replaced.
void ShowMemoChange(QPlainTextEdit* widget, const Memo& memo, ChangeKind kind)
{
    // Blocks textChanged so that showing the memo's change does not go back through memo.setText.
    const QSignalBlocker quiet(widget);
    switch (kind) {
    case ChangeKind::LineAppended:
        // The first line replaces the empty document instead of following an empty line.
        if (memo.count() == 1)
            widget->setPlainText(QString::fromStdString(memo.lines().back()));
        else
            widget->appendPlainText(QString::fromStdString(memo.lines().back()));
        break;
    case ChangeKind::FirstLineRemoved:
        RemoveFirstBlock(widget);
        break;
    case ChangeKind::LinesReset:
        widget->setPlainText(JoinLines(memo.lines()));
        break;
    // Property changes, and any kind not listed above, only update the read-only state.
    default:
        widget->setReadOnly(memo.readOnly);
        break;
    }
}

} // namespace

QString DisplayText(const std::string& text)
{
    QString shown = QString::fromStdString(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Both CR LF and a bare CR become LF; for example "a\r\nb\rc" shows as three lines.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QString Translated(const std::string& text)
{
    // Empty text returns an empty string without a lookup. Any other text is used as the key in
    // the "Korvane" context, and its line ends are changed as in DisplayText.
    if (text.empty())
        return {};
    QString shown = QCoreApplication::translate("Korvane", text.c_str());
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

void BindCommon(Control& control, QWidget* widget)
{
    widget->setObjectName(QString::fromStdString(control.name()));
    if (!control.visible())
        widget->setVisible(false);
    // Visibility is applied only when the control's changes: a tab page's container hides and
    // shows its pages itself, and a parentless widget shown would open as a window of its own.
    auto shown = std::make_shared<bool>(control.visible());
    // The flag is shared by the observer's copies and holds the visibility last applied; it starts
    // at the control's value, which was applied just above.
    Follow(control, widget, [&control, shown](QWidget* w, ChangeKind kind, int) {
        if (kind != ChangeKind::Property)
            return;
        w->setEnabled(control.enabled());
        if (*shown != control.visible()) {
            *shown = control.visible();
            w->setVisible(*shown);
        }
        w->setToolTip(Translated(control.hint()));
    });
}

QLineEdit* MakeWidget(Edit& edit)
{
    auto* widget = new QLineEdit;
    BindCommon(edit, widget);
    Follow(edit, widget, [&edit](QLineEdit* w, ChangeKind, int) {
        const QString text = QString::fromStdString(edit.text());
        // Setting the text only when it differs keeps an echo of the user's own typing from moving
        // the cursor. textEdited fires only for user edits, not for setText, so the echo does not
        // loop back.
        if (w->text() != text)
            w->setText(text);
    });
    QObject::connect(widget, &QLineEdit::textEdited,
        [&edit](const QString& text) { edit.setText(text.toStdString()); });
    return widget;
}

QLabel* MakeWidget(Label& label)
{
    auto* widget = new QLabel;
    BindCommon(label, widget);
    Follow(label, widget, [&label](QLabel* w, ChangeKind, int) {
        w->setText(Translated(label.caption()));
        ApplyLabelColors(w, label);
    });
    return widget;
}

QCheckBox* MakeWidget(CheckBox& box)
{
    auto* widget = new QCheckBox(Translated(box.caption()));
    BindCommon(box, widget);
    Follow(box, widget, [&box](QCheckBox* w, ChangeKind, int) {
        const QSignalBlocker quiet(w);
        w->setChecked(box.checked());
    });
    // After the control takes the new state, the widget is set again from the control, which may
    // have kept or changed the state it was given.
    QObject::connect(widget, &QCheckBox::clicked, [&box, widget](bool checked) {
        box.setChecked(checked);
        widget->setChecked(box.checked());
    });
    return widget;
}

QRadioButton* MakeWidget(RadioButton& button)
{
    auto* widget = new QRadioButton(Translated(button.caption()));
    // The control keeps its own group, which may span several parents.
    widget->setAutoExclusive(false);
    BindCommon(button, widget);
    Follow(button, widget, [&button](QRadioButton* w, ChangeKind, int) {
        const QSignalBlocker quiet(w);
        w->setChecked(button.checked());
    });
    // A click always asks for checked; the control decides, and the widget shows its answer.
    QObject::connect(widget, &QRadioButton::clicked, [&button, widget] {
        button.setChecked(true);
        widget->setChecked(button.checked());
    });
    return widget;
}

QGroupBox* MakeWidget(RadioGroup& group)
{
    auto* widget = new QGroupBox(Translated(group.caption()));
    auto* layout = new QVBoxLayout(widget);
    auto* buttons = new QButtonGroup(widget);
    for (int i = 0; i < int(group.items().size()); ++i) {
        auto* item = new QRadioButton(Translated(group.items()[i]));
        buttons->addButton(item, i);
        layout->addWidget(item);
    }
    BindCommon(group, widget);
    // Follows the button group rather than the box. An index with no button, such as -1, clears
    // every item, and exclusivity is turned off while doing so because an exclusive group keeps
    // one button checked.
    Follow(group, buttons, [&group](QButtonGroup* b, ChangeKind, int) {
        const QSignalBlocker quiet(b);
        if (QAbstractButton* chosen = b->button(group.itemIndex())) {
            chosen->setChecked(true);
            return;
        }
        b->setExclusive(false);
        for (QAbstractButton* item : b->buttons())
            item->setChecked(false);
        b->setExclusive(true);
    });
    QObject::connect(
        buttons, &QButtonGroup::idClicked, [&group](int id) { group.setItemIndex(id); });
    return widget;
}

QSpinBox* MakeWidget(SpinEdit& spin)
{
    auto* widget = new QSpinBox;
    // Without bounds the range is the whole int range, so the spin box never clamps the control's
    // value.
    if (spin.hasBounds())
        widget->setRange(spin.minValue(), spin.maxValue());
    else
        widget->setRange(INT_MIN, INT_MAX);
    BindCommon(spin, widget);
    Follow(spin, widget, [&spin](QSpinBox* w, ChangeKind, int) {
        const QSignalBlocker quiet(w);
        w->setValue(spin.value());
    });
    // The observer writes with signals blocked, so only the user's changes reach spin.setValue.
    QObject::connect(widget, &QSpinBox::valueChanged, [&spin](int value) { spin.setValue(value); });
    return widget;
}

QProgressBar* MakeWidget(Gauge& gauge)
{
    auto* widget = new QProgressBar;
    widget->setFormat(QStringLiteral("%p%"));
    widget->setAlignment(Qt::AlignCenter);
    BindCommon(gauge, widget);
    Follow(gauge, widget, [&gauge](QProgressBar* w, ChangeKind, int) {
        // A maximum of 0 would turn the bar into a busy indicator.
        const int maxValue = std::max(gauge.maxValue(), 1);
        w->setRange(0, maxValue);
        // Example: a maximum of 0 and a position of 5 give the range 0..1 and the value 1.
        w->setValue(std::clamp(gauge.position(), 0, maxValue));
        w->setStyleSheet(
            QStringLiteral("QProgressBar { border: 1px solid gray; background: white; }"
                           "QProgressBar::chunk { background: %1; }")
                .arg(ColorName(gauge.color())));
    });
    return widget;
}

QPushButton* MakeWidget(Button& button)
{
    auto* widget = new QPushButton(Translated(button.caption()));
    // Only a toggle button is checkable; on a button that is not checkable, setChecked has no
    // effect.
    widget->setCheckable(button.isToggle());
    BindCommon(button, widget);
    Follow(button, widget, [&button](QPushButton* w, ChangeKind, int) {
        const QSignalBlocker quiet(w);
        w->setChecked(button.down());
    });
    QObject::connect(widget, &QPushButton::clicked, [&button, widget] {
        button.click();
        // The handler may have reset the state, or the button may have gone.
        const QSignalBlocker quiet(widget);
        widget->setChecked(button.down());
    });
    return widget;
}

namespace {

// A double click on a memo runs the memo's double-click handler.
class MemoDoubleClick : public QObject {
public:
    MemoDoubleClick(Memo& memo, QObject* parent)
        : QObject(parent)
        , m_memo(memo)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        // Other events, and double clicks on a memo without a handler, pass through. A double
        // click that is handled is consumed, so the editor does not also process it.
        if (event->type() != QEvent::MouseButtonDblClick || !m_memo.onDblClick)
            return false;
        m_memo.onDblClick();
        return true;
    }

private:
    Memo& m_memo;
};

} // namespace

QPlainTextEdit* MakeWidget(Memo& memo)
{
    auto* widget = new QPlainTextEdit;
    // The filter is installed on the viewport, where QPlainTextEdit receives its mouse events, and
    // is parented to the widget so it is deleted with it.
    widget->viewport()->installEventFilter(new MemoDoubleClick(memo, widget));
    widget->setLineWrapMode(QPlainTextEdit::NoWrap);
    widget->setPlainText(JoinLines(memo.lines()));
    BindCommon(memo, widget);
    // While the widget's own text goes into the memo, the memo's echo is not shown back.
    auto typing = std::make_shared<bool>(false);
    Follow(memo, widget, [&memo, typing](QPlainTextEdit* w, ChangeKind kind, int) {
        if (!*typing)
            ShowMemoChange(w, memo, kind);
    });
    QObject::connect(widget, &QPlainTextEdit::textChanged, [&memo, widget, typing] {
        // A read-only memo never takes the widget's text back.
        if (memo.readOnly)
            return;
        *typing = true;
        memo.setText(widget->toPlainText().toStdString());
        *typing = false;
    });
    return widget;
}

QListWidget* MakeWidget(ListBox& list)
{
    auto* widget = new QListWidget;
    BindCommon(list, widget);
    widget->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Follow(list, widget, [&list](QListWidget* w, ChangeKind kind, int) {
        const QSignalBlocker quiet(w);
        // The whole list is rebuilt after a reset or when the counts disagree; otherwise only the
        // current row is set.
        if (kind == ChangeKind::LinesReset || w->count() != list.count()) {
            w->clear();
            for (const std::string& line : list.lines())
                w->addItem(QString::fromStdString(line));
        }
        w->setCurrentRow(list.itemIndex());
    });
    QObject::connect(widget, &QListWidget::itemClicked, [&list, widget](QListWidgetItem* item) {
        // The row of the clicked item goes to the control as a click on that index.
        list.click(widget->row(item));
    });
    return widget;
}

void BindPages(PageControl& pages, QTabWidget* tabs)
{
    BindCommon(pages, tabs);
    Follow(pages, tabs, [&pages](QTabWidget* w, ChangeKind, int) {
        const QSignalBlocker quiet(w);
        // Only tabs that exist both in the widget and in the control are touched.
        for (int i = 0; i < w->count() && i < int(pages.tabs().size()); ++i)
            w->setTabEnabled(i, pages.tabEnabled(i));
        w->setCurrentIndex(pages.activePage());
    });
    // Tab switches made by the user go to setActivePage; those made by the observer are blocked.
    QObject::connect(
        tabs, &QTabWidget::currentChanged, [&pages](int index) { pages.setActivePage(index); });
}

void MakeDisplayOnly(QWidget* widget)
{
    // The widget and every descendant let mouse events through and refuse focus, and line edits
    // are also made read-only, so the keyboard cannot change them either.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
        child->setFocusPolicy(Qt::NoFocus);
        if (auto* edit = qobject_cast<QLineEdit*>(child))
            edit->setReadOnly(true);
    }
}

} // namespace korvane
