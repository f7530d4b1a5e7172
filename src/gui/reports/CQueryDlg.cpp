/*
 * Builds the receipt query dialog: editable filter boxes filled from the item tables and the
 * stored receipt numbers, a date range enabled by its check box, two amount edits and a status
 * box. filters() collects what is shown into a ReceiptQuery, and OnOK turns it into a bound
 * condition and hands it to the ledger. eventFilter serves both the boxes, where Enter runs the
 * query at once, and the amount edits, which filterAmountEdit keeps to digits and the minus sign
 * and to the placeholder while empty. The mouse wheel steps the dates and the focused amount.
 */
#include "CQueryDlg.h"

#include "core/base/TextNumber.h"
#include "core/base/TypedText.h"
#include "core/receipts/Ledger.h"
#include "core/receipts/ReceiptStore.h"
#include "core/settings/ItemTables.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/CTipComboBox.h"
#include "gui/controls/CalendarKeys.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QWheelEvent>

#include <optional>

namespace
{

// Readable names for the tips argument of addFilterCombo.
constexpr bool WithTips = true;
constexpr int MinimumBoxCharacters = 12;

QDateEdit *datePicker(QWidget *parent, const char *id, const QDate &date)
{
    // Date pickers start disabled; the date check box enables both.
    QDateEdit *picker = dayPicker(parent, id, date);
    picker->setEnabled(false);
    return picker;
}

QLineEdit *amountEdit(QWidget *parent, const char *id)
{
    // The edit starts out showing the placeholder text.
    return numbered(new QLineEdit(ReceiptQuery::Unlimited, parent), id);
}

// The box's entries: " 选择全部" first, then the stored texts (sorted for a sorted box).
void setEntries(QComboBox *box, const std::optional<QStringList> &stored, bool sorted)
{
    // A missing list gives an empty one, leaving the catch-all entry alone.
    QStringList entries = stored.value_or(QStringList());
    if (sorted)
        entries.sort(Qt::CaseInsensitive);
    // Prepended after sorting, so the catch-all always stays first.
    entries.prepend(ReceiptQuery::AnyValue);
    // Every box passed here got a QStringListModel from addFilterCombo; the cast relies on that.
    static_cast<QStringListModel *>(box->model())->setStringList(entries);
    box->setCurrentIndex(0);
}

// What a typed character may be in an amount edit: a digit, a minus sign or a backspace.
bool isAmountCharacter(const QString &text)
{
    if (text.isEmpty())
        return true; // a key that types nothing (arrows, Home, Tab)
    const QChar c = text.front();
    // A minus sign passes wherever it is typed; its place is not checked here.
    const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
    return digit || c == QLatin1Char('-') || !c.isPrint(); // Backspace is no printing character
}

} // namespace

// The members are built in the initializer list in their declared order, and addFilterCombo
// already installs this dialog as event filter on each box.
CQueryDlg::CQueryDlg(Ledger &ledger, QWidget *parent)
    : QDialog(parent), m_ledger(ledger), m_number(addFilterCombo("1013", WithTips)),
      m_dateFilter(numbered(new QCheckBox(QStringLiteral("收据日期："), this), "1057")),
      m_firstDay(datePicker(this, "1038",
                            QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1))),
      m_lastDay(datePicker(this, "1009", QDate::currentDate())),
      m_payer(addFilterCombo("1026", !WithTips)), m_items(addFilterCombo("1005", WithTips)),
      m_lowest(amountEdit(this, "1011")), m_highest(amountEdit(this, "1012")),
      m_payModule(addFilterCombo("1004", WithTips)), m_company(addFilterCombo("1006", !WithTips)),
      m_payee(addFilterCombo("1025", !WithTips)), m_remark(addFilterCombo("1007", !WithTips)),
      m_status(numbered(new QComboBox(this), "1027"))
{
    setWindowTitle(QStringLiteral("查询"));
    m_status->addItems(
        {QStringLiteral("选择全部"), QStringLiteral("正常"), QStringLiteral("作废")});
    // Unchecking keeps the chosen dates; filters() still reports them, with dateFilter false.
    connect(m_dateFilter, &QCheckBox::toggled, this, [this](bool on) {
        m_firstDay->setEnabled(on);
        m_lastDay->setEnabled(on);
    });
    // The amount edits get their focus, key and placeholder handling from filterAmountEdit.
    for (QLineEdit *edit : {m_lowest, m_highest})
        edit->installEventFilter(this);
    layOut();
    fillBoxes();
    m_number->setFocus();
}

QComboBox *CQueryDlg::addFilterCombo(const char *id, bool tips)
{
    // The boxes whose entries are often long show them whole in a tip.
    QComboBox *box = numbered(tips ? new CTipComboBox(this) : new QComboBox(this), id);
    // Typing is allowed but never adds an entry; the typed text is read back as currentText.
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setModel(new QStringListModel(box));
    // The window keeps its size whatever the entries: a long one shows whole in the open list
    // (and in the tip of a tip box).
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(MinimumBoxCharacters);
    box->view()->setTextElideMode(Qt::ElideNone);
    box->installEventFilter(this);
    // The line edit receives the keys while typing, so it is filtered too.
    box->lineEdit()->installEventFilter(this);
    return box;
}

void CQueryDlg::fillBoxes()
{
    constexpr bool Sorted = true;
    setEntries(m_company, ItemTables::readItems(ItemTables::Companies), Sorted);
    setEntries(m_payer, ItemTables::readItems(ItemTables::Payers), Sorted);
    setEntries(m_payModule, ItemTables::readItems(ItemTables::PayModules), Sorted);
    // The number box lists receipt numbers from the store, the others come from the item tables.
    setEntries(m_number, ReceiptStore::receiptNumbers(), Sorted);
    // Payees keep their stored order.
    setEntries(m_payee, ItemTables::readItems(ItemTables::Payees), !Sorted);
    setEntries(m_items, ItemTables::readItems(ItemTables::ReceiptItems), Sorted);
    // The remark box has no stored entries, only the catch-all.
    setEntries(m_remark, QStringList(), !Sorted);
}

void CQueryDlg::layOut()
{
    auto *grid = new QGridLayout;
    const auto row = [this, grid](int r, const QString &leftLabel, QWidget *left,
                                  const QString &rightLabel, QWidget *right) {
        // An empty label leaves its cell free for another widget.
        if (!leftLabel.isEmpty())
            grid->addWidget(new QLabel(leftLabel, this), r, 0, Qt::AlignRight);
        grid->addWidget(left, r, 1);
        if (!rightLabel.isEmpty())
            grid->addWidget(new QLabel(rightLabel, this), r, 2, Qt::AlignRight);
        grid->addWidget(right, r, 3);
    };
    const auto between = [this](QWidget *from, QWidget *to) {
        auto *pair = new QWidget(this);
        auto *line = new QHBoxLayout(pair);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(from, 1);
        line->addWidget(new QLabel(QStringLiteral("至"), pair));
        line->addWidget(to, 1);
        return pair;
    };
    row(0, QStringLiteral("收据编号："), m_number, QString(), between(m_firstDay, m_lastDay));
    // Row 0 has no right label: the date check box takes that cell.
    grid->addWidget(m_dateFilter, 0, 2, Qt::AlignRight);
    row(1, QStringLiteral("缴款单位或个人："), m_payer, QStringLiteral("款项内容："), m_items);
    row(2, QStringLiteral("总金额："), between(m_lowest, m_highest), QStringLiteral("收款方式："),
        m_payModule);
    row(3, QStringLiteral("收款单位："), m_company, QStringLiteral("收款人："), m_payee);
    row(4, QStringLiteral("备注："), m_remark, QStringLiteral("记录状态："), m_status);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto *query = numbered(new CHoverButton(QStringLiteral("查询(&Q)"), this), "1");
    auto *quit = numbered(new CHoverButton(QStringLiteral("退出(&X)"), this), "2");
    query->setDefault(true);
    connect(query, &QPushButton::clicked, this, &CQueryDlg::OnOK);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(query);
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The keyboard goes through the filters in the order of the receipt's fields.
    const QList<QWidget *> order = {m_number, m_dateFilter, m_firstDay, m_lastDay,   m_payer,
                                    m_items,  m_lowest,     m_highest,  m_payModule, m_company,
                                    m_payee,  m_remark,     m_status,   query,       quit};
    // Chains each widget to the next, from the number box to the quit button.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

ReceiptQuery CQueryDlg::filters() const
{
    ReceiptQuery q;
    // TypedText::clean is applied to every box text; amounts are passed raw, placeholder included,
    // and the status is its index: 0 all, 1 normal, 2 voided.
    q.number = TypedText::clean(m_number->currentText());
    q.payer = TypedText::clean(m_payer->currentText());
    q.items = TypedText::clean(m_items->currentText());
    q.payModule = TypedText::clean(m_payModule->currentText());
    q.company = TypedText::clean(m_company->currentText());
    q.payee = TypedText::clean(m_payee->currentText());
    q.remark = TypedText::clean(m_remark->currentText());
    q.dateFilter = m_dateFilter->isChecked();
    q.firstDay = m_firstDay->date();
    q.lastDay = m_lastDay->date();
    q.lowestAmount = m_lowest->text();
    q.highestAmount = m_highest->text();
    q.status = m_status->currentIndex();
    return q;
}

void CQueryDlg::OnOK()
{
    // An empty condition is reported as an amount error and nothing is queried.
    const std::optional<BoundStatement> condition = filters().condition();
    if (!condition) {
        MessageBoxes::warn(this,
                           QStringLiteral("总金额只能填写整数（可带负号），例如 100 或 -50。"));
        return;
    }
    if (!m_ledger.fillFrom(*condition))
        m_ledger.UpdateLedgerSummary();
}

bool CQueryDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Amount edits first go through filterAmountEdit; an event it does not take falls to the
    // default handling.
    if (watched == m_lowest || watched == m_highest)
        return filterAmountEdit(static_cast<QLineEdit *>(watched), event) ||
               QDialog::eventFilter(watched, event);
    // Enter in a filter box runs the query at once with the text the box shows, even while a
    // completion is pending or an entry is selected: the box would take that Enter for itself.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Keypad Enter carries the keypad modifier, masked off so it counts as plain Enter; Enter
        // with Shift, Ctrl or Alt is not taken.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            (static_cast<QKeyEvent *>(event)->modifiers() & ~Qt::KeypadModifier) ==
                Qt::NoModifier) {
            OnOK();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CQueryDlg::filterAmountEdit(QLineEdit *edit, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // "无限" goes when the edit is entered; any other text is kept, the caret at its start.
        if (edit->text() == ReceiptQuery::Unlimited)
            edit->clear();
        else
            QMetaObject::invokeMethod(
                edit, [edit] { edit->setCursorPosition(0); }, Qt::QueuedConnection);
        // Focus events are never consumed, so the edit still gains and loses focus normally.
        return false;
    case QEvent::FocusOut:
        // Leaving the edit empty brings the placeholder back, so filters() sees it again.
        if (edit->text().isEmpty())
            edit->setText(ReceiptQuery::Unlimited);
        return false;
    case QEvent::KeyPress:
        // Only typed characters outside the amount set are swallowed.
        return !isAmountCharacter(static_cast<QKeyEvent *>(event)->text());
    default:
        return false;
    }
}

void CQueryDlg::wheelEvent(QWheelEvent *event)
{
    // A positive angle is the wheel turned away from the user.
    const bool away = event->angleDelta().y() > 0;
    for (QDateEdit *picker : {m_firstDay, m_lastDay}) {
        // Each picker gets an Up or Down key, stepping its current section as the keyboard would.
        QKeyEvent press(QEvent::KeyPress, away ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(picker, &press);
    }
    const int step = away ? 1 : -1;
    // Only the amount edit with focus is stepped; the lowest may go down to 0, the highest to 1.
    if (m_lowest->hasFocus())
        stepAmount(m_lowest, step, 0);
    else if (m_highest->hasFocus())
        stepAmount(m_highest, step, 1);
    QDialog::wheelEvent(event);
}

// Wheel away adds one to the number the text begins with; wheel toward takes one away while
// the number is above the lowest.
void CQueryDlg::stepAmount(QLineEdit *edit, int step, int lowest)
{
    // Example: 5 with the wheel toward gives 4; the highest edit at 1 stays 1, the lowest at 0
    // stays 0.
    const qint64 value = TextNumber::toInt64(edit->text());
    if (step > 0 || value > lowest)
        edit->setText(QString::number(value + step));
}
