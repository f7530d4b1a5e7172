#pragma once

#include "Receipt.h"
#include "core/settings/StoredSettings.h"
#include "core/store/StoreConnection.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QVariantList>

#include <optional>

class QFontMetrics;
class LedgerRows;

// The ledger of the main window: the receipts of the chosen display range, the summary line
// under them, and the changes saving, deleting and voiding make to its rows in place. The
// summary is counted by the store at each fill and kept up to date by the changes.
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
    // The column widths for a list drawn in the font, `available` pixels wide: the widths of
    // columns() scaled to fill it, wide enough for a seven-digit id, an eleven-digit number, a
    // whole date and the largest amount a receipt is saved with (twelve integer digits).
    static QList<int> columnWidths(const QFontMetrics &metrics, int available);
    static const QStringList &rangeNames();
    static QString summaryFor(int receipts, Money::Fen total);

    // The range dates are taken from the day the ledger is made and kept for the whole run.
    explicit Ledger(LedgerRows *rows, const QDate &today = QDate::currentDate(),
                    QObject *parent = nullptr);

    // The condition on NewReceipt rows of the range; empty for every receipt.
    BoundStatement rangeCondition(int range) const;

    // Reads the receipts of the range; a store that cannot be read leaves the rows as they are.
    bool FillLedger(int range);
    // Shows the receipts that meet the condition in place of the rows shown; a store that
    // cannot be read leaves the rows as they are.
    bool fillFrom(const BoundStatement &condition);
    void UpdateLedgerSummary();
    QString summaryText() const { return m_summary; }

    int appendReceipt(qint64 id, const Receipt &receipt);
    struct Modified {
        bool found = false; // false: the receipt is no longer stored, nothing changed
        int row = -1;       // the receipt's row, -1 when the list has none
        QString nextNumber; // the store's next number
    };
    // Stores the changed fields of a receipt and shows them in its row, if the list has one; its
    // number and status stay as stored. Nothing when the store refused.
    std::optional<Modified> modifyReceipt(const QString &userName, const QString &id,
                                          const Receipt &receipt, const StoredSettings &defaults);
    const LedgerRows &rows() const { return *m_rows; }
    QString idOf(int row) const;
    int rowOfId(const QString &id) const;

    // Deletes the receipts of the rows from the store and the list, last row first, and
    // returns the ids of those that went.
    QStringList deleteRows(const QString &userName, const QList<int> &rows);
    // Voids a normal receipt or restores any other; false when the store refused.
    bool toggleVoid(const QString &userName, int row);

signals:
    void summaryChanged(const QString &text);

private:
    // The amount a row adds to the summary: its amount unless it is voided.
    Money::Fen countedAmount(int row) const;

    LedgerRows *m_rows;
    QDate m_today;
    QDate m_rangeStart;
    Money::Fen m_total = 0;
    QString m_summary = QStringLiteral("汇总统计：");
};
