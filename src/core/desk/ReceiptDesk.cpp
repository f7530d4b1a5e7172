#include "ReceiptDesk.h"

#include "core/base/TextNumber.h"
#include "core/receipts/AmountCapitals.h"
#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"
#include "core/receipts/ReceiptStore.h"
#include "core/settings/SettingsStore.h"
#include "core/users/Session.h"

#include <QTime>

namespace
{

QDate dateOfLedgerText(const QString &text)
{
    return QDate(TextNumber::toInt(QStringView(text).left(4)),
                 TextNumber::toInt(QStringView(text).mid(5)),
                 TextNumber::toInt(QStringView(text).mid(8)));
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
    m_correctedId.clear();
}

ReceiptDesk::Form ReceiptDesk::openRow(int row)
{
    const SortableRows &rows = m_ledger.rows();
    m_correctedId = m_ledger.idOf(row);
    const Money::Fen amount = Money::fromText(rows.text(row, Ledger::Amount)).value_or(0);
    return {dateOfLedgerText(rows.text(row, Ledger::Date)),
            rows.text(row, Ledger::Number),
            rows.text(row, Ledger::Payer),
            rows.text(row, Ledger::Items),
            rows.text(row, Ledger::PayModule),
            Money::text(amount),
            rows.text(row, Ledger::Company),
            rows.text(row, Ledger::Payee),
            rows.text(row, Ledger::Remark)};
}

ReceiptDesk::Saved ReceiptDesk::save(const Form &form)
{
    // Only that exact text is nothing to save: an empty amount is saved as 0.00.
    if (form.amount == QLatin1String("0.00"))
        return {Outcome::ZeroAmount, {}, -1};
    const std::optional<Money::Fen> amount = Money::fromText(form.amount);
    if (!amount || std::llabs(*amount) > Money::LargestReceipt)
        return {Outcome::AmountTooLarge, {}, -1};
    const Receipt receipt{form.number,    receiptDateTime(form.date, QTime::currentTime()),
                          form.payer,     form.items,
                          form.payModule, *amount,
                          form.company,   form.payee,
                          form.remark};
    return isCorrecting() ? correct(receipt) : insert(receipt);
}

ReceiptDesk::Saved ReceiptDesk::insert(const Receipt &receipt)
{
    StoredSettings defaults = defaultsAfter(receipt);
    const std::optional<ReceiptStore::Inserted> inserted =
        ReceiptStore::InsertReceipt(m_session.userName, receipt, defaults, nextNumber());
    if (!inserted)
        return {};
    Receipt stored = receipt;
    stored.number = inserted->number;
    defaults.nextNumber = inserted->nextNumber;
    m_settings.adoptFormDefaults(defaults);
    return {Outcome::Saved, stored, m_ledger.appendReceipt(inserted->id, stored), inserted->id};
}

ReceiptDesk::Saved ReceiptDesk::correct(const Receipt &receipt)
{
    StoredSettings defaults = defaultsAfter(receipt);
    const std::optional<Ledger::Modified> modified =
        m_ledger.modifyReceipt(m_session.userName, m_correctedId, receipt, defaults);
    if (!modified)
        return {};
    if (!modified->found)
        return {Outcome::DeletedMeanwhile, receipt, -1};
    const qint64 id = TextNumber::toInt64(m_correctedId);
    m_correctedId.clear();
    defaults.nextNumber = modified->nextNumber;
    m_settings.adoptFormDefaults(defaults);
    return {Outcome::Saved, receipt, modified->row, id};
}

StoredSettings ReceiptDesk::defaultsAfter(const Receipt &receipt) const
{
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
    receipt.amount = Money::fromText(form.amount).value_or(0);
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
    texts.capitals = capitalsOf(receipt.amount);
    texts.amount = Money::text(receipt.amount);
    texts.unit = receipt.company;
    texts.payee = receipt.payee;
    texts.remark = receipt.remark;
    return texts;
}

void ReceiptDesk::showRange(int range)
{
    m_ledger.FillLedger(range);
    m_settings.setDisplayRange(range);
}

bool ReceiptDesk::deleteRows(const QList<int> &rows)
{
    if (!mayChangeLedger())
        return false;
    const QStringList deleted = m_ledger.deleteRows(m_session.userName, rows);
    if (deleted.contains(m_correctedId))
        m_correctedId.clear();
    if (!deleted.isEmpty())
        m_ledger.UpdateLedgerSummary();
    return !deleted.isEmpty();
}

bool ReceiptDesk::toggleVoid(int row)
{
    if (!mayChangeLedger() || !m_ledger.toggleVoid(m_session.userName, row))
        return false;
    m_ledger.UpdateLedgerSummary();
    return true;
}

bool ReceiptDesk::recordPrintedRows(const QList<int> &rows)
{
    QList<qint64> ids;
    for (int row : rows)
        ids << m_ledger.rows().idAt(row);
    return recordPrinted(ids);
}

bool ReceiptDesk::recordPrinted(const QList<qint64> &ids)
{
    return ReceiptStore::recordPrinted(m_session.userName, ids);
}
