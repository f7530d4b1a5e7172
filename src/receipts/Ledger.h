#pragma once

#include "Receipt.h"
#include "data/StoreConnection.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QVariantList>

class QFontMetrics;
class SortListModel;

// The ledger of the main window: the receipts of the chosen display range, the summary line
// under them, and the changes saving, deleting and voiding make to its rows in place.
class Ledger : public QObject
{
    Q_OBJECT
public:
    enum Column {
        Id,
        Number,
        Date,
        Payer,
        Items,
        PayModule,
        Amount,
        Company,
        Payee,
        Remark,
        Status,
        ColumnCount
    };
    enum Range { AllReceipts, Latest20, LastMonth, CurrentMonth, Today, RangeCount };

    struct ColumnSpec {
        QString heading;
        int width;
        Qt::Alignment alignment;
    };

    static const QList<ColumnSpec> &columns();
    // The column widths for a list drawn in the font: the widths of columns() scaled to the
    // font, wide enough for a seven-digit id, a whole date and an amount of eleven digits.
    static QList<int> columnWidths(const QFontMetrics &metrics);
    static const QStringList &rangeNames();
    static QString summaryFor(int receipts, double total);

    // The range dates are taken from the day the ledger is made and kept for the whole run.
    explicit Ledger(SortListModel *rows, const QDate &today = QDate::currentDate(),
                    QObject *parent = nullptr);

    BoundStatement rangeQuery(int range) const;

    // Reads the receipts of the range; a store that cannot be read leaves the rows as they are.
    bool FillLedger(int range);
    // Shows the receipts the query selects (whole NewReceipt rows) in place of the rows shown;
    // a store that cannot be read leaves the rows as they are.
    bool fillFrom(const BoundStatement &query);
    void UpdateLedgerSummary();
    void RefreshStatusColours();
    QString summaryText() const { return m_summary; }

    int appendReceipt(qint64 id, const Receipt &receipt);
    // Shows the changed fields of a stored receipt; its number and status stay as stored.
    void rewriteRow(int row, const Receipt &receipt);
    QString idOf(int row) const;
    int rowOfId(const QString &id) const;

    // Deletes the receipts of the rows from the store and the list, last row first, and
    // returns the ids of those that went.
    QStringList deleteRows(const QList<int> &rows);
    // Voids a normal receipt or restores any other; false when the store refused.
    bool toggleVoid(int row);

signals:
    void summaryChanged(const QString &text);

private:
    void setSummary(int receipts, double total);

    SortListModel *m_rows;
    QDate m_today;
    QDate m_rangeStart;
    QString m_summary = QStringLiteral("汇总统计：");
};
