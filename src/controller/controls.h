#pragma once

// The organiser's controls as a model: every edit, check box, spin edit, memo, grid, gauge,
// label, button and timer the organiser is operated with. The controller reads and changes
// them; the desktop window binds a widget to each, the headless program sets them from
// settings and options. All of them live on the main thread.

#include <QTimer>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvane {

// Colours as 0xRRGGBB.
using Rgb = std::uint32_t;
constexpr Rgb MakeRgb(int r, int g, int b) { return (Rgb(r) << 16) | (Rgb(g) << 8) | Rgb(b); }

// What changed in a control, for views that redraw only the part that changed.
enum class ChangeKind { Property, LinesReset, LineAppended, FirstLineRemoved, Cell };

// Base of every control: name, enabled and visible state, hint, and the observers a view
// registers to follow changes.
class Control {
public:
    using Observer = std::function<void(ChangeKind, int)>;

    explicit Control(std::string name) : m_name(std::move(name)) {}
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;
    virtual ~Control() = default;

    const std::string& name() const { return m_name; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool visible() const { return m_visible; }
    void setVisible(bool on);
    const std::string& hint() const { return m_hint; }
    void setHint(std::string hint);

    void observe(Observer observer) { m_observers.push_back(std::move(observer)); }

protected:
    void notify(ChangeKind kind = ChangeKind::Property, int index = -1);

private:
    std::string m_name;
    std::string m_hint;
    bool m_enabled = true;
    bool m_visible = true;
    std::vector<Observer> m_observers;
};

// A one-line edit; a change of its text runs the controller's change handler.
class Edit : public Control {
public:
    Edit(std::string name, std::string text = {}) : Control(std::move(name)), m_text(std::move(text)) {}
    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    std::function<void()> onChange;

private:
    std::string m_text;
};

// A label or a panel caption with its colours.
class Label : public Control {
public:
    Label(std::string name, std::string caption = {}) : Control(std::move(name)), m_caption(std::move(caption)) {}
    const std::string& caption() const { return m_caption; }
    void setCaption(const std::string& caption);
    Rgb fontColor() const { return m_fontColor; }
    void setFontColor(Rgb color);
    Rgb color() const { return m_color; }
    void setColor(Rgb color);

private:
    std::string m_caption;
    Rgb m_fontColor = 0;
    Rgb m_color = MakeRgb(240, 240, 240);
};

// A check box; setting its state runs the click handler when the state changes, as a click does.
class CheckBox : public Control {
public:
    CheckBox(std::string name, std::string caption, bool checked = false)
        : Control(std::move(name)), m_caption(std::move(caption)), m_checked(checked) {}
    const std::string& caption() const { return m_caption; }
    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    std::function<void()> onClick;

private:
    std::string m_caption;
    bool m_checked;
};

// A radio button; checking one unchecks the others of its group. Checking runs the click handler.
class RadioButton : public Control {
public:
    RadioButton(std::string name, std::string caption, bool checked = false)
        : Control(std::move(name)), m_caption(std::move(caption)), m_checked(checked) {}
    const std::string& caption() const { return m_caption; }
    bool checked() const { return m_checked; }
    void setChecked(bool checked);
    void setGroup(std::vector<RadioButton*> group) { m_group = std::move(group); }
    std::function<void()> onClick;

private:
    void setCheckedQuietly(bool checked);

    std::string m_caption;
    bool m_checked;
    std::vector<RadioButton*> m_group;
};

// A group of radio items with one selected index (-1 = none).
class RadioGroup : public Control {
public:
    RadioGroup(std::string name, std::string caption, std::vector<std::string> items, int index)
        : Control(std::move(name)), m_caption(std::move(caption)), m_items(std::move(items)), m_index(index) {}
    const std::string& caption() const { return m_caption; }
    const std::vector<std::string>& items() const { return m_items; }
    int itemIndex() const { return m_index; }
    // Clamped to -1 .. items - 1.
    void setItemIndex(int index);
    std::function<void()> onClick;

private:
    std::string m_caption;
    std::vector<std::string> m_items;
    int m_index;
};

// A spin edit: an integer kept within its range. A range of 0 .. 0 means no bounds.
class SpinEdit : public Control {
public:
    SpinEdit(std::string name, int value, int minValue, int maxValue)
        : Control(std::move(name)), m_min(minValue), m_max(maxValue), m_value(clamp(value)) {}
    int value() const { return m_value; }
    void setValue(int value);
    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    bool hasBounds() const { return m_min != 0 || m_max != 0; }
    std::function<void()> onChange;

private:
    int clamp(int value) const;

    int m_min;
    int m_max;
    int m_value;
};

// A progress gauge (maximum and position) with its bar colour.
class Gauge : public Control {
public:
    Gauge(std::string name, int maxValue = 100) : Control(std::move(name)), m_max(maxValue) {}
    int maxValue() const { return m_max; }
    void setMaxValue(int maxValue);
    int position() const { return m_position; }
    void setPosition(int position);
    Rgb color() const { return m_color; }
    void setColor(Rgb color);

private:
    int m_max;
    int m_position = 0;
    Rgb m_color = MakeRgb(0, 255, 0);
};

// A push button or a speed button; toggles keep a down state.
class Button : public Control {
public:
    Button(std::string name, std::string caption, bool toggle = false)
        : Control(std::move(name)), m_caption(std::move(caption)), m_toggle(toggle) {}
    const std::string& caption() const { return m_caption; }
    bool isToggle() const { return m_toggle; }
    bool down() const { return m_down; }
    // Changes the down state without running the click handler.
    void setDown(bool down);
    // A click: a toggle flips its state, then the click handler runs (when enabled).
    void click();
    std::function<void()> onClick;

private:
    std::string m_caption;
    bool m_toggle;
    bool m_down = false;
};

// A multi-line text: a list of lines.
class Memo : public Control {
public:
    Memo(std::string name, std::vector<std::string> lines = {}) : Control(std::move(name)), m_lines(std::move(lines)) {}
    const std::vector<std::string>& lines() const { return m_lines; }
    int count() const { return int(m_lines.size()); }
    // The line at index, or an empty text past the end.
    std::string line(int index) const;
    void setLines(std::vector<std::string> lines);
    void setLine(int index, const std::string& text);
    void add(const std::string& line);
    void removeFirst();
    void remove(int index);
    void clear() { setLines({}); }
    std::string text() const;
    void setText(const std::string& text);
    bool readOnly = false;
    // The record memo keeps its read cursor here.
    int tag = 0;
    std::function<void()> onChange;
    std::function<void()> onDblClick;

private:
    std::vector<std::string> m_lines;
};

// A list of lines of which one may be selected (-1: none); a click selects a line and runs the
// click handler.
class ListBox : public Memo {
public:
    using Memo::Memo;
    int itemIndex() const { return m_index; }
    // Selects without running the click handler; out of range selects nothing.
    void setItemIndex(int index);
    void click(int index);
    std::function<void()> onClick;

private:
    int m_index = -1;
};

// A grid of text cells, [column][row].
class StringGrid : public Control {
public:
    StringGrid(std::string name, int cols, int rows) : Control(std::move(name)) { resize(cols, rows); }
    int colCount() const { return m_cols; }
    int rowCount() const { return m_rows; }
    void resize(int cols, int rows);
    std::string cell(int col, int row) const;
    void setCell(int col, int row, const std::string& text);
    void clearCells();
    std::vector<int> colWidths;
    int rowHeight = 24;

private:
    int m_cols = 0;
    int m_rows = 0;
    std::vector<std::vector<std::string>> m_cells;
};

// A set of tab pages with one active page; single pages can be disabled.
class PageControl : public Control {
public:
    PageControl(std::string name, std::vector<std::string> tabs)
        : Control(std::move(name)), m_tabs(std::move(tabs)), m_tabEnabled(m_tabs.size(), true) {}
    const std::vector<std::string>& tabs() const { return m_tabs; }
    int activePage() const { return m_active; }
    void setActivePage(int index);
    int indexOf(const std::string& tab) const;
    bool tabEnabled(int index) const { return m_tabEnabled.at(index); }
    void setTabEnabled(int index, bool on);

private:
    std::vector<std::string> m_tabs;
    std::vector<bool> m_tabEnabled;
    int m_active = 0;
};

// A window timer on the main thread: enabled or not, with an interval in milliseconds.
// Enabling or changing the interval of a running timer starts its period afresh.
class Timer {
public:
    Timer(std::string name, int intervalMs, bool enabled);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    const std::string& name() const { return m_name; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    int interval() const { return m_interval; }
    void setInterval(int ms);
    std::function<void()> onTimer;

private:
    void restart();

    std::string m_name;
    QTimer m_timer;
    int m_interval;
    bool m_enabled;
};

} // namespace korvane
