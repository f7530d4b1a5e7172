/*
 * Shows, in a read-only sortable list, the receipts a bound statement selects: fill runs it once
 * on a fresh store connection and turns each row into display texts, and fitTexts then widens the
 * payer, item and amount columns and the window to fit them.
 */
#include "CStatDetailDlg.h"

#include "CSortListCtrl.h"
#include "core/receipts/Receipt.h"
#include "gui/controls/Controls.h"

#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// Columns of a whole NewReceipt row.
enum StoredColumn { Id, Number, Date, Payer, Items, PayModule, Amount };

constexpr int RowHeight = 15;
// Room added to a text's width for the cell's margins.
constexpr int CellPadding = 12;

} // namespace

// m_rows, created by its member initializer, already exists when the list takes it over.
CStatDetailDlg::CStatDetailDlg(const BoundStatement &statement, QWidget *parent)
    : QDialog(parent), m_list(numbered(new CSortListCtrl(m_rows, this), "1047"))
{
    setWindowTitle(QStringLiteral("统计明细"));
    m_list->setRowHeight(RowHeight);
    // The day is read whole whatever the screen's font.
    const int dateWidth = std::max(
        76, m_list->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + CellPadding);
    m_list->setColumns({{QStringLiteral("序号"), 40},
                        {QStringLiteral("收据编号"), 66},
                        {QStringLiteral("日期"), dateWidth},
                        {QStringLiteral("交款单位"), 76},
                        {QStringLiteral("收款事由"), 106},
                        {QStringLiteral("总金额"), 60, Qt::AlignRight},
                        {QStringLiteral("交款方式"), 80},
                        {QStringLiteral("状态"), 40}});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    resize(580, 320);
    fill(statement);
}

void CStatDetailDlg::fill(const BoundStatement &statement)
{
    StoreConnection store;
    // With no open store the list stays empty.
    if (!store.isOpen())
        return;
    StoreCursor cursor = store.query(statement.statement, statement.values);
    std::vector<QStringList> rows;
    while (cursor.next()) {
        // Only the part before the first space is shown; a text without a space shows empty.
        const QString date = cursor.text(Date);
        const qsizetype space = date.indexOf(QLatin1Char(' '));
        // The first column counts rows in query order from 1; the amount shows two decimals; the
        // status is read by its column name.
        QStringList texts = {QString::number(rows.size() + 1),
                             cursor.text(Number),
                             space < 0 ? QString() : date.left(space),
                             cursor.text(Payer),
                             cursor.text(Items),
                             QString::asprintf("%.2f", cursor.number(Amount)),
                             cursor.text(PayModule),
                             ReceiptStatus::shownText(cursor.text(QStringLiteral("standby1")))};
        rows.push_back(std::move(texts));
    }
    m_rows->setRows(std::move(rows));
    fitTexts();
}

void CStatDetailDlg::fitTexts()
{
    // The payer, the item and the amount are read whole: their columns grow to their widest
    // texts, and the window with them, as far as the screen allows.
    constexpr int LargestColumn = 320;
    int grown = 0;
    for (int column : {3, 4, 5}) {
        // Starting from the present width keeps a column from shrinking, and 320 caps it. Example:
        // a 106 wide column with a 150 pixel text becomes 162 and the window grows by 56.
        int widest = m_list->columnWidth(column) - CellPadding;
        for (int row = 0; row < m_rows->rowCount(); ++row)
            widest = std::max(widest,
                              m_list->fontMetrics().horizontalAdvance(m_rows->text(row, column)));
        const int width = std::min(LargestColumn, widest + CellPadding);
        grown += width - m_list->columnWidth(column);
        m_list->setColumnWidth(column, width);
    }
    const QScreen *shown = screen();
    // Without a screen the width is not capped.
    const int room = shown ? shown->availableGeometry().width() : width() + grown;
    resize(std::min(room, width() + grown), height());
}
