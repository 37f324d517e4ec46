#include "ui/grid_binding.h"

#include "controller/board_renderer.h"
#include "ui/control_binding.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <memory>

namespace korvane {

namespace {

// The grid's cells as a table model; it is told of changes by the grid's observer.
class StringGridModel : public QAbstractTableModel {
public:
    StringGridModel(const StringGrid& grid, QObject* parent)
        : QAbstractTableModel(parent)
        , m_grid(grid)
    {
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid.rowCount();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_grid.colCount();
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The grid's hint is its tooltip over every cell.
        if (role == Qt::ToolTipRole && !m_grid.hint().empty())
            return DisplayText(m_grid.hint());
        // Without a hint of the grid, a cell's tooltip is its whole text.
        if (role == Qt::ToolTipRole)
            return DisplayText(m_grid.cell(index.column(), index.row()));
        if (role != Qt::DisplayRole)
            return {};
        return DisplayText(m_grid.cell(index.column(), index.row()));
    }

    void cellChanged(int col, int row)
    {
        const QModelIndex changed = index(row, col);
        emit dataChanged(changed, changed, { Qt::DisplayRole });
    }
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    const StringGrid& m_grid;
};

// Paints every cell itself: the colour function's background and text, or a crossed-out cell.
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(GridCellColors colors, QPoint textOffset, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_colors(std::move(colors))
        , m_offset(textOffset)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        const CellColors colors = m_colors(index.column(), index.row(), index.model()->rowCount());
        const QRect cell = option.rect;
        painter->save();
        painter->fillRect(cell, ToQColor(colors.background));
        if (colors.crossed) {
            painter->setPen(QPen(ToQColor(gridcolors::White), 1));
            painter->drawLine(cell.topLeft(), cell.bottomRight());
        } else {
            painter->setClipRect(cell);
            painter->setFont(option.font);
            painter->setPen(ToQColor(colors.text));
            const QRect textBox = cell.adjusted(m_offset.x(), m_offset.y(), 0, 0);
            painter->drawText(textBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                index.data().toString());
        }
        painter->restore();
    }

private:
    GridCellColors m_colors;
    QPoint m_offset;
};

constexpr int CellPadding = 10;

// The width a column needs to show its widest text whole.
int WidestText(const QTableView* view, const StringGrid& grid, int col)
{
    const QFontMetrics metrics(view->font());
    int widest = 0;
    for (int row = 0; row < grid.rowCount(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(DisplayText(grid.cell(col, row))));
    return widest + CellPadding;
}

// Column widths and row height are plain fields of the grid that change without a notice of
// their own; they are applied once the event loop runs after any change of the grid. A column
// is as wide as its width, or wider where a text needs it (a brain's whole name).
void ApplyGeometry(QTableView* view, const StringGrid& grid)
{
    view->verticalHeader()->setDefaultSectionSize(grid.rowHeight);
    for (int col = 0; col < grid.colCount(); ++col) {
        const int set = col < int(grid.colWidths.size()) ? grid.colWidths[col] : 0;
        const int width = std::max(set, WidestText(view, grid, col));
        if (set > 0 && view->columnWidth(col) != width)
            view->setColumnWidth(col, width);
    }
}

} // namespace

QTableView* MakeWidget(StringGrid& grid, GridCellColors colors, QPoint textOffset)
{
    auto* view = new QTableView;
    auto* model = new StringGridModel(grid, view);
    view->setModel(model);
    if (colors)
        view->setItemDelegate(new GridCellDelegate(std::move(colors), textOffset, view));
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setMinimumSectionSize(1);
    view->horizontalHeader()->setMinimumSectionSize(1);
    // The last column takes the room the window has to spare.
    view->horizontalHeader()->setStretchLastSection(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setWordWrap(false);
    BindCommon(grid, view);
    ApplyGeometry(view, grid);

    QPointer<QTableView> guarded(view);
    auto geometryPending = std::make_shared<bool>(false);
    grid.observe([&grid, guarded, model, geometryPending](ChangeKind kind, int index) {
        if (!guarded)
            return;
        if (kind == ChangeKind::Cell && grid.colCount() > 0)
            model->cellChanged(index % grid.colCount(), index / grid.colCount());
        else if (kind == ChangeKind::Property)
            model->reset();
        if (*geometryPending)
            return;
        *geometryPending = true;
        QTimer::singleShot(0, guarded.data(), [&grid, guarded, geometryPending] {
            *geometryPending = false;
            if (guarded)
                ApplyGeometry(guarded.data(), grid);
        });
    });
    return view;
}

} // namespace korvane
