/*
 * Setters for the control models. Most of them return early when the value is unchanged; otherwise
 * they store the value, notify the observers a view registered, and for input controls then run
 * the controller's handler. The ChangeKind and index passed to observers let a view redraw only
 * the part that changed: a cell, an appended line or the dropped first line. Timer wraps a QTimer
 * whose timeouts run onTimer.
 */
#include "controller/controls.h"

#include <algorithm>

namespace korvane {

void Control::setEnabled(bool on)
{
    // An unchanged value notifies nobody: setEnabled(true) on an enabled control is silent.
    if (m_enabled == on)
        return;
    m_enabled = on;
    notify();
}

void Control::setVisible(bool on)
{
    if (m_visible == on)
        return;
    m_visible = on;
    notify();
}

void Control::setHint(std::string hint)
{
    if (m_hint == hint)
        return;
    m_hint = std::move(hint);
    notify();
}

void Control::notify(ChangeKind kind, int index)
{
    // A copy: an observer may register another one while it runs.
    auto observers = m_observers;
    for (auto& observer : observers)
        observer(kind, index);
}

void Edit::setText(const std::string& text)
{
    if (m_text == text)
        return;
    m_text = text;
    // Observers hear of the new text before onChange runs, and onChange runs for text set by code
    // as well as by typing.
    notify();
    if (onChange)
        onChange();
}

void Label::setCaption(const std::string& caption)
{
    if (m_caption == caption)
        return;
    m_caption = caption;
    notify();
}

void Label::setFontColor(Rgb color)
{
    if (m_fontColor == color)
        return;
    m_fontColor = color;
    notify();
}

void Label::setColor(Rgb color)
{
    if (m_color == color)
        return;
    m_color = color;
    notify();
}

void CheckBox::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    notify();
    // The handler runs on any change, including an uncheck, so it must read checked() rather than
    // assume a tick.
    if (onClick)
        onClick();
}

void RadioButton::setCheckedQuietly(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    notify();
}

void RadioButton::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    // The other buttons are unchecked quietly, so only this button's handler runs, and only when
    // it becomes checked; unchecking runs no handler.
    if (checked) {
        for (RadioButton* other : m_group)
            if (other != this)
                other->setCheckedQuietly(false);
    }
    setCheckedQuietly(checked);
    if (checked && onClick)
        onClick();
}

void RadioGroup::setItemIndex(int index)
{
    // Clamping comes before the comparison: with 3 items, 7 becomes 2 and -5 becomes -1; a clamped
    // value equal to the current one does nothing.
    index = std::clamp(index, -1, int(m_items.size()) - 1);
    if (m_index == index)
        return;
    m_index = index;
    notify();
    if (onClick)
        onClick();
}

int SpinEdit::clamp(int value) const
{
    // With min 1 and max 10, 15 becomes 10; with the 0 .. 0 range, 15 stays 15.
    if (!hasBounds())
        return value;
    return std::clamp(value, m_min, m_max);
}

void SpinEdit::setValue(int value)
{
    value = clamp(value);
    if (m_value == value)
        return;
    m_value = value;
    notify();
    if (onChange)
        onChange();
}

void Gauge::setMaxValue(int maxValue)
{
    if (m_max == maxValue)
        return;
    m_max = maxValue;
    notify();
}

void Gauge::setPosition(int position)
{
    if (m_position == position)
        return;
    m_position = position;
    notify();
}

void Gauge::setColor(Rgb color)
{
    if (m_color == color)
        return;
    m_color = color;
    notify();
}

void Button::setDown(bool down)
{
    if (m_down == down)
        return;
    m_down = down;
    notify();
}

void Button::click()
{
    if (!enabled())
        return;
    // The toggle flips before the handler runs, so the handler reads the new down() state. A
    // disabled button neither flips nor calls the handler.
    if (m_toggle)
        setDown(!m_down);
    if (onClick)
        onClick();
}

std::string Memo::line(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return m_lines[index];
}

void Memo::setLines(std::vector<std::string> lines)
{
    m_lines = std::move(lines);
    // Unlike setText, setLines notifies even when the lines are equal.
    notify(ChangeKind::LinesReset);
    if (onChange)
        onChange();
}

void Memo::setLine(int index, const std::string& text)
{
    if (index < 0 || index >= count() || m_lines[index] == text)
        return;
    m_lines[index] = text;
    notify(ChangeKind::LinesReset);
    if (onChange)
        onChange();
}

void Memo::add(const std::string& line)
{
    m_lines.push_back(line);
    // The index is that of the line just appended.
    notify(ChangeKind::LineAppended, count() - 1);
    if (onChange)
        onChange();
}

void Memo::removeFirst()
{
    if (m_lines.empty())
        return;
    m_lines.erase(m_lines.begin());
    notify(ChangeKind::FirstLineRemoved, 0);
    if (onChange)
        onChange();
}

void Memo::remove(int index)
{
    if (index < 0 || index >= count())
        return;
    if (index == 0) {
        removeFirst();
        return;
    }
    m_lines.erase(m_lines.begin() + index);
    notify(ChangeKind::LinesReset);
    if (onChange)
        onChange();
}

std::string Memo::text() const
{
    std::string all;
    for (const auto& line : m_lines) {
        all += line;
        all += '\n';
    }
    return all;
}

void Memo::setText(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    bool pending = false;
    // A \r is dropped and each \n ends a line; trailing text without \n still becomes a line. So
    // "a\nb\n" and "a\nb" both give [a, b], "a\n\n" gives [a, ""], and an empty text gives no
    // lines. This round-trips with text(), which ends every line with \n.
    for (char c : text) {
        if (c == '\r')
            continue;
        if (c == '\n') {
            lines.push_back(current);
            current.clear();
            pending = false;
        } else {
            current += c;
            pending = true;
        }
    }
    if (pending)
        lines.push_back(current);
    if (lines != m_lines)
        setLines(std::move(lines));
}

void StringGrid::resize(int cols, int rows)
{
    // Negative sizes become 0. New columns get width 64 while existing widths are kept, and cells
    // cut off by a shrink are lost.
    m_cols = std::max(cols, 0);
    m_rows = std::max(rows, 0);
    m_cells.resize(m_cols);
    for (auto& column : m_cells)
        column.resize(m_rows);
    colWidths.resize(m_cols, 64);
    notify();
}

std::string StringGrid::cell(int col, int row) const
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return {};
    return m_cells[col][row];
}

void StringGrid::setCell(int col, int row, const std::string& text)
{
    if (col < 0 || col >= m_cols || row < 0 || row >= m_rows)
        return;
    if (m_cells[col][row] == text)
        return;
    m_cells[col][row] = text;
    // The cell's index runs row by row: column 2, row 3 of a 5-column grid is 3*5+2 = 17.
    notify(ChangeKind::Cell, row * m_cols + col);
}

void StringGrid::clearCells()
{
    for (auto& column : m_cells)
        std::fill(column.begin(), column.end(), std::string());
    notify();
}

void PageControl::setActivePage(int index)
{
    // An out-of-range or already active index is ignored without notice.
    if (index < 0 || index >= int(m_tabs.size()) || index == m_active)
        return;
    m_active = index;
    notify();
}

int PageControl::indexOf(const std::string& tab) const
{
    auto it = std::find(m_tabs.begin(), m_tabs.end(), tab);
    return it == m_tabs.end() ? -1 : int(it - m_tabs.begin());
}

void PageControl::setTabEnabled(int index, bool on)
{
    // at() throws std::out_of_range for a bad index, unlike setActivePage's silent ignore.
    if (m_tabEnabled.at(index) == on)
        return;
    m_tabEnabled[index] = on;
    notify();
}

Timer::Timer(std::string name, int intervalMs, bool enabled)
    : m_name(std::move(name))
    , m_interval(intervalMs)
    , m_enabled(enabled)
{
    // onTimer is read at each timeout, so a handler set after construction is the one that runs.
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (onTimer)
            onTimer();
    });
    restart();
}

void Timer::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    restart();
}

void Timer::setInterval(int ms)
{
    if (m_interval == ms)
        return;
    m_interval = ms;
    restart();
}

void Timer::restart()
{
    // A window timer with interval 0 does not fire.
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

void ListBox::setItemIndex(int index)
{
    // An out-of-range index selects nothing (-1), and observers are notified even when the
    // selection is unchanged.
    m_index = index >= 0 && index < count() ? index : -1;
    notify();
}

void ListBox::click(int index)
{
    setItemIndex(index);
    // The handler runs only when the click selected a line.
    if (m_index >= 0 && onClick)
        onClick();
}

} // namespace korvane
