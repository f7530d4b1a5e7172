/*
 * Writes a list model into an .xlsx file through libxlsxwriter, opened in constant-memory mode.
 * SheetWriter owns the workbook and its single sheet. It records each column's widest text as
 * cells are written, and applies those widths in close(). writeList puts bold headings on one row
 * and the list's rows below it, reporting progress and stopping when the work is cancelled.
 */
#include "SheetExport.h"

#include "core/lists/SortableRows.h"

#include <QFile>
#include <QList>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace
{

// Widths are capped here, the widest column a sheet allows.
constexpr double LargestColumnWidth = 255;

// One workbook of one sheet, written row after row (the writer keeps only the current row in
// memory), closed when it goes.
class SheetWriter
{
public:
    explicit SheetWriter(const QString &path)
    {
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        // On failure m_sheet stays null, so isOpen() is false and callers stop before writing.
        if (!m_workbook)
            return;
        m_sheet = workbook_add_worksheet(m_workbook, "sheet1");
        m_bold = workbook_add_format(m_workbook);
        format_set_bold(m_bold);
    }
    ~SheetWriter()
    {
        // Closes a workbook that close() was never reached for, as after a cancel. The file then
        // holds only the rows written so far.
        if (m_workbook && !m_closed)
            workbook_close(m_workbook);
    }
    SheetWriter(const SheetWriter &) = delete;
    SheetWriter &operator=(const SheetWriter &) = delete;

    bool isOpen() const { return m_sheet != nullptr; }

    void rowHeight(int row, double points) { worksheet_set_row(m_sheet, row, points, nullptr); }

    void text(int row, int column, const QString &text, bool bold = false)
    {
        fit(column, text);
        // An empty plain cell is left blank instead of written, though it still takes part in the
        // width count.
        if (text.isEmpty() && !bold)
            return;
        worksheet_write_string(m_sheet, row, column, text.toUtf8().constData(),
                               bold ? m_bold : nullptr);
    }

    // An amount is a number cell when its text is a number, and stays text otherwise.
    void amount(int row, int column, const QString &text)
    {
        bool isNumber = false;
        const double value = text.toDouble(&isNumber);
        // Texts such as "inf" or "nan" can convert to a non-finite double, so they are kept as
        // text.
        if (!isNumber || !std::isfinite(value))
            return this->text(row, column, text);
        fit(column, text);
        worksheet_write_number(m_sheet, row, column, value, nullptr);
    }

    bool close()
    {
        for (int column = 0; column < m_widths.size(); ++column) {
            // Columns with no text keep the default width. Otherwise the width is one unit more
            // than the widest text: "收据" counts 4 units and gets width 5.
            if (m_widths[column] > 0)
                worksheet_set_column(m_sheet, column, column,
                                     std::min(LargestColumnWidth, m_widths[column] + 1.0), nullptr);
        }
        // Set before closing, so the destructor does not close the workbook a second time even
        // when this close fails.
        m_closed = true;
        return workbook_close(m_workbook) == LXW_NO_ERROR;
    }

private:
    void fit(int column, const QString &text)
    {
        if (m_widths.size() <= column)
            m_widths.resize(column + 1);
        m_widths[column] = std::max(m_widths[column], SheetExport::textUnits(text));
    }

    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    lxw_format *m_bold = nullptr;
    QList<int> m_widths;
    bool m_closed = false;
};

bool writeList(SheetWriter &sheet, const SortableRows &list, int amountColumn, int headingRow,
               WorkProgress &progress)
{
    const int columns = list.columnCount();
    for (int column = 0; column < columns; ++column)
        sheet.text(headingRow, column,
                   list.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString(), true);
    const int rows = list.rowCount();
    for (int row = 0; row < rows; ++row) {
        // A false return means cancelled, and the rows are left unfinished.
        if (!progress.advance(row, rows))
            return false;
        for (int column = 0; column < columns; ++column) {
            if (column == amountColumn)
                sheet.amount(headingRow + 1 + row, column, list.text(row, column));
            else
                sheet.text(headingRow + 1 + row, column, list.text(row, column));
        }
    }
    // The final call reports completion and gives one last chance to cancel.
    return progress.advance(rows, rows);
}

} // namespace

namespace SheetExport
{

int textUnits(const QString &text)
{
    int units = 0;
    for (QChar c : text)
        units += c.unicode() >= 0x2E80 ? 2 : 1;
    return units;
}

bool writeLedger(const QString &path, const SortableRows &list, int amountColumn,
                 WorkProgress &progress)
{
    SheetWriter sheet(path);
    if (!sheet.isOpen())
        return false;
    sheet.rowHeight(0, 22);
    // When writeList fails, close() is skipped and the destructor closes the workbook instead.
    return writeList(sheet, list, amountColumn, 0, progress) && sheet.close();
}

bool writeStatistics(const QString &path, const SortableRows &list, int amountColumn,
                     const QString &periodLabel, Money::Fen total)
{
    SheetWriter sheet(path);
    if (!sheet.isOpen())
        return false;
    // Rows are written in order: a row is finished when the next one begins.
    sheet.rowHeight(0, 36);
    sheet.text(0, 1, periodLabel + QStringLiteral("分类统计 "));
    sheet.text(0, 2, QStringLiteral("金额总计"));
    sheet.text(0, 3, Money::text(total));
    sheet.rowHeight(1, 22);
    // The statistics are a few dozen rows: quick enough to need no progress.
    return writeList(sheet, list, amountColumn, 1, WorkProgress::unwatched()) && sheet.close();
}

} // namespace SheetExport
