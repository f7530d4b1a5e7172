#pragma once

#include "core/drawing/PrintTexts.h"
#include "core/receipts/Receipt.h"
#include "core/settings/StoredSettings.h"

#include <QDate>
#include <QString>

#include <optional>

class Ledger;
class SettingsStore;
struct Session;

// What the receipt desk does, without its window: saving the receipt in the form under the
// store's next number or as the correction of the receipt opened from the ledger, opening,
// voiding, restoring and deleting stored receipts, the defaults the next receipt starts from,
// and what an ordinary user may not do. The window shows the form and the answers.
class ReceiptDesk
{
public:
    // The form's fields as the clerk left them; the amount as typed.
    struct Form {
        QDate date;
        QString number;
        QString payer;
        QString items;
        QString payModule;
        QString amount;
        QString company;
        QString payee;
        QString remark;
    };
    enum class Outcome {
        Saved,
        EmptyAmount,      // nothing was typed as the amount
        ZeroAmount,       // the amount reads as zero: nothing to save
        AmountNotANumber, // the amount is no number the form reads
        AmountTooLarge,   // more than twelve integer digits
        NumberHeld,       // a stored receipt holds the typed number
        NotAllowed,       // an ordinary user may not correct a stored receipt
        Refused,          // the store refused; it said why
        DeletedMeanwhile, // the receipt being corrected is no longer stored
    };
    struct Saved {
        Outcome outcome = Outcome::Refused;
        Receipt receipt; // as stored, with the number it was stored under
        int row = -1;    // its ledger row, -1 when the list has none
        qint64 id = 0;   // its id in the store
        QString heldBy;  // NumberHeld: the date and payer of the receipt holding the number
    };
    enum class Opened { Opened, Unreadable, DeletedMeanwhile };

    ReceiptDesk(const Session &session, SettingsStore &settings, Ledger &ledger);

    bool isCorrecting() const { return m_corrected.has_value(); }
    // Administrators change the ledger; ordinary users only write new receipts.
    bool mayChangeLedger() const;
    // The number of the next new receipt.
    QString nextNumber() const;

    // A new receipt is begun: nothing is being corrected.
    void beginNew();
    // The receipt of a ledger row as the store holds it now, opened for correcting. A receipt
    // that cannot be read is not opened, and what was open stays open.
    Opened openRow(int row, Form &form);
    // An ordinary user's receipt takes the store's next number whatever the form says.
    Saved save(const Form &form);

    // The texts the receipt in the form prints with.
    static PrintTexts printTexts(const Form &form);
    static PrintTexts printTexts(const Receipt &receipt, const QDate &date);

    void showRange(int range);
    // Deletes the receipts of the rows; false when none went. The correction of a receipt that
    // went ends.
    bool deleteRows(const QList<int> &rows);
    bool toggleVoid(int row);
    // Records in the operation log that the receipts of the rows, or of the ids, were printed
    // or written into a PDF.
    bool recordPrintedRows(const QList<int> &rows);
    bool recordPrinted(const QList<qint64> &ids);

private:
    // The stored defaults with the form's choices for the next receipt.
    StoredSettings defaultsAfter(const Receipt &receipt) const;
    Saved insert(const Receipt &receipt);
    Saved correct(Receipt receipt, const QDate &date);

    // The receipt being corrected as it was opened.
    struct Corrected {
        qint64 id = 0;
        QString number;
        QString dateTime;
    };

    const Session &m_session;
    SettingsStore &m_settings;
    Ledger &m_ledger;
    std::optional<Corrected> m_corrected;
};
