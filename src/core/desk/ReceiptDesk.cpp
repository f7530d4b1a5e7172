/*
 * Turns the receipt form into store calls and back. save checks the typed amount and the user's
 * rights. With no row open it inserts a new receipt through ReceiptStore on a work thread. While a
 * row opened by openRow is being corrected, it rewrites that receipt through the Ledger.
 * m_corrected holds the opened receipt's id, number and stored date-time between openRow and the
 * save. After a save, the form's choices become the settings' defaults, together with the next
 * number the store gives back.
 */
#include "ReceiptDesk.h"

#include "core/base/TextNumber.h"
#include "core/base/WorkThread.h"
#include "core/receipts/AmountCapitals.h"
#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "core/receipts/ReceiptStore.h"
#include "core/receipts/TypedAmount.h"
#include "core/settings/SettingsStore.h"
#include "core/users/Session.h"

#include <QTime>

namespace
{

// Stored date-times are read by fixed positions: the year from the first four characters, the
// month from 5 and the day from 8. Each read stops at the first non-digit.
QDate dateOfStored(const QString &dateTime)
{
    return QDate(TextNumber::toInt(QStringView(dateTime).left(4)),
                 TextNumber::toInt(QStringView(dateTime).mid(5)),
                 TextNumber::toInt(QStringView(dateTime).mid(8)));
}

QTime timeOfStored(const QString &dateTime)
{
    const QTime time(TextNumber::toInt(QStringView(dateTime).mid(11)),
                     TextNumber::toInt(QStringView(dateTime).mid(14)),
                     TextNumber::toInt(QStringView(dateTime).mid(17)));
    // A stored time that does not form a valid time falls back to midnight, so a correction still
    // gets a time of day.
    return time.isValid() ? time : QTime(0, 0);
}

// A Saved carrying only an outcome: an empty receipt, row -1 and id 0.
ReceiptDesk::Saved refusal(ReceiptDesk::Outcome outcome)
{
    ReceiptDesk::Saved saved;
    saved.outcome = outcome;
    return saved;
}

} // namespace

ReceiptDesk::ReceiptDesk(const Session &session, SettingsStore &settings, Ledger &ledger)
    : m_session(session), m_settings(settings), m_ledger(ledger)
{
}

bool ReceiptDesk::mayChangeLedger() const
{
    return !m_session.isOrdinaryUser();
}

QString ReceiptDesk::nextNumber() const
{
    return m_settings.values().nextNumber;
}

void ReceiptDesk::beginNew()
{
    m_corrected.reset();
}

ReceiptDesk::Opened ReceiptDesk::openRow(int row, Form &form)
{
    const qint64 id = m_ledger.rows().idAt(row);
    const ReceiptStore::Stored stored = ReceiptStore::readReceipt(id);
    if (!stored.read)
        return Opened::Unreadable;
    if (!stored.found)
        return Opened::DeletedMeanwhile;
    const Receipt &r = stored.receipt;
    // The stored number and date-time are kept so that correct() can restore them whatever the
    // form says by then.
    m_corrected = Corrected{id, r.number, r.dateTime};
    // The amount goes back into the form as text, in Money's format.
    form = {dateOfStored(r.dateTime), r.number,  r.payer, r.items, r.payModule,
            Money::text(r.amount),    r.company, r.payee, r.remark};
    return Opened::Opened;
}

ReceiptDesk::Saved ReceiptDesk::save(const Form &form)
{
    // The amount is checked before the user's rights, so an unreadable amount is reported first.
    const TypedAmount amount = TypedAmount::read(form.amount);
    switch (amount.reading) {
    case TypedAmount::Reading::Empty:
        return refusal(Outcome::EmptyAmount);
    case TypedAmount::Reading::Zero:
        return refusal(Outcome::ZeroAmount);
    case TypedAmount::Reading::NotANumber:
        return refusal(Outcome::AmountNotANumber);
    case TypedAmount::Reading::TooLarge:
        return refusal(Outcome::AmountTooLarge);
    case TypedAmount::Reading::Amount:
        break;
    }
    if (isCorrecting() && !mayChangeLedger())
        return refusal(Outcome::NotAllowed);
    // An administrator's typed number goes through typedReceiptNumber; anyone else gets the
    // settings' next number.
    const QString number = mayChangeLedger() ? typedReceiptNumber(form.number) : nextNumber();
    // The date comes from the form and the time of day from now; correct() replaces the date-time
    // with one built on the stored time.
    const Receipt receipt{number,         receiptDateTime(form.date, QTime::currentTime()),
                          form.payer,     form.items,
                          form.payModule, amount.fen,
                          form.company,   form.payee,
                          form.remark};
    return isCorrecting() ? correct(receipt, form.date) : insert(receipt);
}

ReceiptDesk::Saved ReceiptDesk::insert(const Receipt &receipt)
{
    StoredSettings defaults = defaultsAfter(receipt);
    const QString userName = m_session.userName;
    const QString next = nextNumber();
    // The lambda captures locals by reference; runAndWait returns only after the thread has ended,
    // so they outlive it.
    const std::optional<ReceiptStore::Inserted> inserted = WorkThread::runAndWait(
        [&] { return ReceiptStore::InsertReceipt(userName, receipt, defaults, next); });
    // An empty optional gives the default Saved, whose outcome is Refused.
    if (!inserted)
        return {};
    if (!inserted->numberHeldBy.isEmpty())
        return {Outcome::NumberHeld, receipt, -1, 0, inserted->numberHeldBy};
    // The copy takes the number the store answered with, which is what the ledger shows.
    Receipt stored = receipt;
    stored.number = inserted->number;
    defaults.nextNumber = inserted->nextNumber;
    m_settings.adoptFormDefaults(defaults);
    // The new receipt is appended to the ledger list, and that row is returned with the id.
    return {Outcome::Saved, stored, m_ledger.appendReceipt(inserted->id, stored), inserted->id,
            QString()};
}

ReceiptDesk::Saved ReceiptDesk::correct(Receipt receipt, const QDate &date)
{
    // The number stays as stored, and so does the time the receipt was issued: a date changed in
    // the picker keeps the stored time of day.
    receipt.number = m_corrected->number;
    // Same date: the stored date-time is kept as it is. New date: the stored time of day is put on
    // the new date.
    receipt.dateTime = dateOfStored(m_corrected->dateTime) == date
                           ? m_corrected->dateTime
                           : receiptDateTime(date, timeOfStored(m_corrected->dateTime));
    StoredSettings defaults = defaultsAfter(receipt);
    const qint64 id = m_corrected->id;
    const std::optional<Ledger::Modified> modified =
        m_ledger.modifyReceipt(m_session.userName, QString::number(id), receipt, defaults);
    if (!modified)
        return {};
    if (!modified->found)
        return refusal(Outcome::DeletedMeanwhile);
    // The correction ends only once the store has it. A failure or DeletedMeanwhile leaves
    // m_corrected set.
    m_corrected.reset();
    defaults.nextNumber = modified->nextNumber;
    m_settings.adoptFormDefaults(defaults);
    return {Outcome::Saved, receipt, modified->row, id, QString()};
}

StoredSettings ReceiptDesk::defaultsAfter(const Receipt &receipt) const
{
    // Starts from the current settings, so every stored setting the form does not replace keeps
    // its value.
    StoredSettings defaults = m_settings.values();
    defaults.company = receipt.company;
    defaults.payee = receipt.payee;
    defaults.remark = receipt.remark;
    defaults.payModule = receipt.payModule;
    defaults.item = receipt.items;
    return defaults;
}

PrintTexts ReceiptDesk::printTexts(const Form &form)
{
    Receipt receipt;
    receipt.number = form.number;
    receipt.payer = form.payer;
    receipt.items = form.items;
    receipt.payModule = form.payModule;
    // Unlike save(), the amount is not checked here: the reading's fen is used whatever the
    // reading.
    receipt.amount = TypedAmount::read(form.amount).fen;
    receipt.company = form.company;
    receipt.payee = form.payee;
    receipt.remark = form.remark;
    return printTexts(receipt, form.date);
}

PrintTexts ReceiptDesk::printTexts(const Receipt &receipt, const QDate &date)
{
    PrintTexts texts;
    texts.date = PrintTexts::formatDate(date);
    texts.number = receipt.number;
    texts.payer = receipt.payer;
    texts.item = receipt.items;
    texts.method = receipt.payModule;
    // The amount prints twice: in capitals through capitalsOf and in figures through Money::text.
    texts.capitals = capitalsOf(receipt.amount);
    texts.amount = Money::text(receipt.amount);
    texts.unit = receipt.company;
    texts.payee = receipt.payee;
    texts.remark = receipt.remark;
    return texts;
}

void ReceiptDesk::showRange(int range)
{
    // Refills the ledger list first, then remembers the range in the settings.
    m_ledger.FillLedger(range);
    m_settings.setDisplayRange(range);
}

bool ReceiptDesk::deleteRows(const QList<int> &rows)
{
    if (!mayChangeLedger())
        return false;
    const QStringList deleted = m_ledger.deleteRows(m_session.userName, rows);
    // Deleted ids come back as text, so the corrected id is compared as text.
    if (m_corrected && deleted.contains(QString::number(m_corrected->id)))
        m_corrected.reset();
    // The summary is recomputed only when at least one receipt went.
    if (!deleted.isEmpty())
        m_ledger.UpdateLedgerSummary();
    return !deleted.isEmpty();
}

bool ReceiptDesk::toggleVoid(int row)
{
    // Only users who may change the ledger try the toggle; the summary is recomputed after a
    // toggle that succeeds.
    if (!mayChangeLedger() || !m_ledger.toggleVoid(m_session.userName, row))
        return false;
    m_ledger.UpdateLedgerSummary();
    return true;
}

bool ReceiptDesk::recordPrintedRows(const QList<int> &rows)
{
    QList<qint64> ids;
    // Rows are turned into ids at once, from the ledger list as it stands.
    for (int row : rows)
        ids << m_ledger.rows().idAt(row);
    return recordPrinted(ids);
}

bool ReceiptDesk::recordPrinted(const QList<qint64> &ids)
{
    return ReceiptStore::recordPrinted(m_session.userName, ids);
}
