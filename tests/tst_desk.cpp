/*
 * Drives ReceiptDesk directly against a program folder fixture. init seeds that fixture with three
 * receipts numbered 0000001 to 0000003, with amounts 10, 20 and 30, and a stored next number of
 * 0000041. openDesk sets the session's user and right, loads the settings, fills a Ledger over
 * fresh LedgerRows and builds the desk on them, so every test calls it before touching m_desk or
 * m_ledger. form builds a fixed form. stored and storedAmounts read NewReceipt back in id order,
 * so index 3 onward holds the receipts a test saved. The tests cover amount parsing, number
 * allocation, corrections and the administrator right.
 */
#include "TestSupport.h"

#include "core/desk/ReceiptDesk.h"
#include "core/receipts/Ledger.h"
#include "core/receipts/LedgerRows.h"

#include <QTest>

#include <memory>

// The rules of the receipt desk, driven without its window.
class DeskTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void amountIsReadOnceAndStoredToTheFen_data();
    void amountIsReadOnceAndStoredToTheFen();
    void newReceiptTakesTheStoresNextNumber();
    void typedNumbersNeverGiveANumberTwice_data();
    void typedNumbersNeverGiveANumberTwice();
    void storesNextNumberHeldByAReceiptIsPassedOver();
    void correctionKeepsNumberAndEndsWhenItsReceiptGoes();
    void correctionOfAReceiptDeletedMeanwhileStoresNothing();
    void onlyAdministratorsChangeTheLedger_data();
    void onlyAdministratorsChangeTheLedger();

private:
    // Replaces any previous rows, ledger and desk. The ledger is given a raw pointer to m_rows, so
    // the rows are made first and must outlive it.
    ReceiptDesk &openDesk(const QString &right = QStringLiteral("管理员"));
    ReceiptDesk::Form form(const QString &amount = QStringLiteral("10")) const;
    QStringList stored(const QString &columns) const;
    // The stored amounts, with two decimals.
    QStringList storedAmounts() const;

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<LedgerRows> m_rows;
    std::unique_ptr<Ledger> m_ledger;
    std::unique_ptr<ReceiptDesk> m_desk;
};

void DeskTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // Row i gets number 000000i, payer "payer i" and money 10·i, all issued at 2016-05-20
    // 08:00:00. Their empty standby1 is what toggleVoid later changes to '0'.
    for (int i = 1; i <= 3; ++i)
        m_folder->exec(
            "insert into NewReceipt (NO, Ndate, name, money, standby1)"
            " values (?, '2016-05-20 08:00:00', ?, ?, '')",
            {QStringLiteral("000000%1").arg(i), QStringLiteral("payer %1").arg(i), i * 10});
    // Puts the next number well above the stored ones, so typed numbers both behind and ahead of
    // it can be tried.
    m_folder->exec("update USER_SET set NOSet = '0000041'");
}

void DeskTest::cleanup()
{
    // Resets in reverse order of creation. The desk was built on the ledger, session and settings,
    // and the ledger on the rows.
    m_desk.reset();
    m_ledger.reset();
    m_rows.reset();
    m_boxes.reset();
    m_folder.reset();
}

ReceiptDesk &DeskTest::openDesk(const QString &right)
{
    m_folder->session().userName = QStringLiteral("admin");
    m_folder->session().userRight = right;
    // Settings are loaded after init's update, so values().nextNumber reads 0000041.
    m_folder->settings().load();
    m_rows = std::make_unique<LedgerRows>();
    m_ledger = std::make_unique<Ledger>(m_rows.get());
    // Filling all receipts makes ledger rows 0 to 2 the three seeded receipts, in the order the
    // tests assume.
    m_ledger->FillLedger(Ledger::AllReceipts);
    m_desk = std::make_unique<ReceiptDesk>(m_folder->session(), m_folder->settings(), *m_ledger);
    return *m_desk;
}

ReceiptDesk::Form DeskTest::form(const QString &amount) const
{
    ReceiptDesk::Form form;
    form.date = QDate(2016, 6, 1);
    // The form carries the settings' next number, as the window would fill it in before the clerk
    // types.
    form.number = m_folder->settings().values().nextNumber;
    form.payer = QStringLiteral("张三");
    form.items = QStringLiteral("房租");
    form.payModule = QStringLiteral("现金");
    form.amount = amount;
    form.company = QStringLiteral("某某公司");
    form.payee = QStringLiteral("李四");
    return form;
}

QStringList DeskTest::stored(const QString &columns) const
{
    QStringList rows;
    for (const QStringList &row :
         m_folder->rows(QStringLiteral("select %1 from NewReceipt order by id").arg(columns)))
        rows << row.join(QLatin1Char(' '));
    return rows;
}

QStringList DeskTest::storedAmounts() const
{
    QStringList amounts;
    // Parses each stored value and formats it back, so amounts compare as two-decimal text.
    // fromText is dereferenced, so every stored amount must parse.
    for (const QString &amount : stored(QStringLiteral("money")))
        amounts << Money::text(*Money::fromText(amount));
    return amounts;
}

// The rows trace the parsing rules. 0.125 rounds up to 0.13. A trailing yuan sign is accepted but
// other letters are not. Full-width digits and point read as 12.5. 0 and 0.00 are both refused as
// zero. 999999999999.99, with twelve integer digits, is accepted, while thirteen digits, or 1
// followed by thirty zeros, are too large.
void DeskTest::amountIsReadOnceAndStoredToTheFen_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<ReceiptDesk::Outcome>("outcome");
    QTest::addColumn<QString>("stored");
    QTest::newRow("two decimals") << "1234.56" << ReceiptDesk::Outcome::Saved << "1234.56";
    QTest::newRow("one decimal") << "12.5" << ReceiptDesk::Outcome::Saved << "12.50";
    QTest::newRow("rounded to the fen") << "0.125" << ReceiptDesk::Outcome::Saved << "0.13";
    QTest::newRow("empty") << "" << ReceiptDesk::Outcome::EmptyAmount << "";
    QTest::newRow("yuan after the number") << "88元" << ReceiptDesk::Outcome::Saved << "88.00";
    QTest::newRow("letters after the number")
        << "88abc" << ReceiptDesk::Outcome::AmountNotANumber << "";
    QTest::newRow("full-width") << "１２．５" << ReceiptDesk::Outcome::Saved << "12.50";
    QTest::newRow("zero without decimals") << "0" << ReceiptDesk::Outcome::ZeroAmount << "";
    QTest::newRow("negative") << "-3.2" << ReceiptDesk::Outcome::Saved << "-3.20";
    QTest::newRow("largest") << "999999999999.99" << ReceiptDesk::Outcome::Saved
                             << "999999999999.99";
    QTest::newRow("zero as the form shows it") << "0.00" << ReceiptDesk::Outcome::ZeroAmount << "";
    QTest::newRow("thirteen digits")
        << "1000000000000" << ReceiptDesk::Outcome::AmountTooLarge << "";
    QTest::newRow("more than a double holds in fen")
        << "1" + QString(30, '0') << ReceiptDesk::Outcome::AmountTooLarge << "";
}

void DeskTest::amountIsReadOnceAndStoredToTheFen()
{
    QFETCH(QString, typed);
    QFETCH(ReceiptDesk::Outcome, outcome);
    QFETCH(QString, stored);
    ReceiptDesk &desk = openDesk();
    const ReceiptDesk::Saved saved = desk.save(form(typed));
    QCOMPARE(saved.outcome, outcome);
    // The seeded rows fill indexes 0 to 2, so mid(3) is empty when nothing was saved and otherwise
    // holds the one new amount.
    const QStringList amounts = storedAmounts().mid(3); // the new one, if any
    QCOMPARE(amounts, stored.isEmpty() ? QStringList() : QStringList{stored});
    if (outcome == ReceiptDesk::Outcome::Saved) {
        // A saved receipt must show the same two-decimal text in its ledger row and in the printed
        // amount.
        QCOMPARE(m_ledger->rows().text(saved.row, Ledger::Amount), stored);
        QCOMPARE(ReceiptDesk::printTexts(saved.receipt, QDate(2016, 6, 1)).amount, stored);
    }
}

void DeskTest::newReceiptTakesTheStoresNextNumber()
{
    ReceiptDesk &desk = openDesk();
    const ReceiptDesk::Form first = form();
    // Another machine saves meanwhile: its number is taken, this receipt gets the next one.
    m_folder->exec("update USER_SET set NOSet = '0000050'");
    const ReceiptDesk::Saved saved = desk.save(first);
    QCOMPARE(saved.outcome, ReceiptDesk::Outcome::Saved);
    // The store held 0000050 at save time, so the form's 0000041 is replaced by it and the next
    // number becomes 0000051.
    QCOMPARE(saved.receipt.number, "0000050");
    QCOMPARE(desk.nextNumber(), "0000051");
    // A number typed over is stored as typed; the next number does not go back for it.
    ReceiptDesk::Form typed = form();
    typed.number = QStringLiteral("A-7");
    QCOMPARE(desk.save(typed).receipt.number, "A-7");
    // Ids give the saving order, so the two new receipts follow the three seeded ones.
    QCOMPARE(stored("NO").mid(3), (QStringList{"0000050", "A-7"}));
    QCOMPARE(desk.nextNumber(), "0000051");
}

// An empty heldBy means the typed number is stored. Otherwise heldBy names the receipt already
// holding it, by date and payer. The next number moves only when the typed number is at or past
// it, to one after the typed number: 0000100 gives 0000101 and 0000041 gives 0000042. Numbers
// behind it, or without digits, leave 0000041.
void DeskTest::typedNumbersNeverGiveANumberTwice_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("heldBy"); // empty: stored
    QTest::addColumn<QString>("next");
    QTest::newRow("held by a stored receipt") << "0000002"
                                              << "2016-05-20 payer 2"
                                              << "0000041";
    QTest::newRow("behind the next number") << "0000005"
                                            << ""
                                            << "0000041";
    QTest::newRow("the next number itself, typed") << "0000041"
                                                   << ""
                                                   << "0000042";
    QTest::newRow("ahead of the next number") << "0000100"
                                              << ""
                                              << "0000101";
    QTest::newRow("no digits") << "ABC"
                               << ""
                               << "0000041";
}

void DeskTest::typedNumbersNeverGiveANumberTwice()
{
    QFETCH(QString, typed);
    QFETCH(QString, heldBy);
    QFETCH(QString, next);
    ReceiptDesk &desk = openDesk();
    ReceiptDesk::Form typedForm = form();
    typedForm.number = typed;
    const ReceiptDesk::Saved saved = desk.save(typedForm);
    QCOMPARE(saved.outcome,
             heldBy.isEmpty() ? ReceiptDesk::Outcome::Saved : ReceiptDesk::Outcome::NumberHeld);
    QCOMPARE(saved.heldBy, heldBy);
    // The three seeded rows, plus one when the save went through.
    QCOMPARE(stored("NO").size(), heldBy.isEmpty() ? 4 : 3);
    QCOMPARE(desk.nextNumber(), next);
    // The stored NOSet must equal the desk's next number.
    QCOMPARE(m_folder->rows("select NOSet from USER_SET")[0][0], next);
    // The following receipts count on from there, each number once.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(desk.save(form()).outcome, ReceiptDesk::Outcome::Saved);
    // Equal counts mean that no number was stored twice among all the rows.
    const QStringList counts =
        m_folder->rows("select count(*), count(distinct NO) from NewReceipt")[0];
    QCOMPARE(counts[1], counts[0]);
}

// With the store at 0000002, both 0000002 and 0000003 are held by seeded receipts, so the save
// steps past them to 0000004 and the next number becomes 0000005.
void DeskTest::storesNextNumberHeldByAReceiptIsPassedOver()
{
    ReceiptDesk &desk = openDesk();
    // A ledger whose next number fell behind its receipts, as an earlier version could leave it.
    m_folder->exec("update USER_SET set NOSet = '0000002'");
    const ReceiptDesk::Saved saved = desk.save(form());
    QCOMPARE(saved.outcome, ReceiptDesk::Outcome::Saved);
    QCOMPARE(saved.receipt.number, "0000004");
    QCOMPARE(desk.nextNumber(), "0000005");
}

void DeskTest::correctionKeepsNumberAndEndsWhenItsReceiptGoes()
{
    ReceiptDesk &desk = openDesk();
    ReceiptDesk::Form opened;
    // Row 1 is the second seeded receipt, 0000002, for 20.00.
    QCOMPARE(desk.openRow(1, opened), ReceiptDesk::Opened::Opened);
    QVERIFY(desk.isCorrecting());
    QCOMPARE(opened.number, "0000002");
    QCOMPARE(opened.amount, "20.00");
    QCOMPARE(opened.date, QDate(2016, 5, 20));
    opened.number = QStringLiteral("9999999"); // the number is not changed by a correction
    opened.amount = QStringLiteral("21.5");
    const ReceiptDesk::Saved saved = desk.save(opened);
    QCOMPARE(saved.outcome, ReceiptDesk::Outcome::Saved);
    // A correction saves over the opened row instead of adding a new one.
    QCOMPARE(saved.row, 1);
    // What prints is what the ledger holds.
    QCOMPARE(saved.receipt.number, "0000002");
    QCOMPARE(ReceiptDesk::printTexts(saved.receipt, opened.date).number, "0000002");
    QVERIFY(!desk.isCorrecting());
    QCOMPARE(stored("NO")[1], "0000002");
    QCOMPARE(storedAmounts()[1], "21.50");
    // A correction uses no number, so the next number stays 0000041.
    QCOMPARE(desk.nextNumber(), "0000041");
    // The time the receipt was issued stays; a date changed in the picker keeps its time of day.
    QCOMPARE(stored("Ndate")[1], "2016-05-20 08:00:00");
    QCOMPARE(desk.openRow(1, opened), ReceiptDesk::Opened::Opened);
    opened.date = QDate(2016, 5, 21);
    QCOMPARE(desk.save(opened).outcome, ReceiptDesk::Outcome::Saved);
    QCOMPARE(stored("Ndate")[1], "2016-05-21 08:00:00");

    // Row 2 is 0000003. Deleting row 0 removes 0000001 and the correction stays open. Row 1 is
    // then 0000003, the corrected receipt, so deleting it ends the correction.
    desk.openRow(2, opened);
    QVERIFY(desk.deleteRows({0}));
    QVERIFY(desk.isCorrecting()); // another receipt went
    QVERIFY(desk.deleteRows({1}));
    QVERIFY(!desk.isCorrecting());
    QCOMPARE(stored("NO"), QStringList{"0000002"});
}

// Row 0 is id 1. Deleting it behind the desk makes the save refuse with DeletedMeanwhile, keep the
// correction open and write nothing, so only payers 2 and 3 remain.
void DeskTest::correctionOfAReceiptDeletedMeanwhileStoresNothing()
{
    ReceiptDesk &desk = openDesk();
    ReceiptDesk::Form opened;
    desk.openRow(0, opened);
    m_folder->exec("delete from NewReceipt where id = 1");
    opened.payer = QStringLiteral("更正");
    QCOMPARE(desk.save(opened).outcome, ReceiptDesk::Outcome::DeletedMeanwhile);
    QVERIFY(desk.isCorrecting());
    QCOMPARE(stored("name"), (QStringList{"payer 2", "payer 3"}));
}

// The administrator right and an empty right may void, delete and correct. Any other right, here
// the ordinary user right, may not.
void DeskTest::onlyAdministratorsChangeTheLedger_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("changes");
    QTest::newRow("administrator") << "管理员" << true;
    QTest::newRow("empty right") << "" << true;
    QTest::newRow("ordinary user") << "普通用户" << false;
}

void DeskTest::onlyAdministratorsChangeTheLedger()
{
    QFETCH(QString, right);
    QFETCH(bool, changes);
    ReceiptDesk &desk = openDesk(right);
    QCOMPARE(desk.mayChangeLedger(), changes);
    QCOMPARE(desk.toggleVoid(0), changes);
    QCOMPARE(desk.deleteRows({2}), changes);
    // For an administrator, voiding row 0 sets its standby1 to 0 and deleting row 2 removes
    // 0000003. Otherwise all three rows are left as seeded.
    const QStringList expected = changes ? QStringList{"0/0000001", "/0000002"}
                                         : QStringList{"/0000001", "/0000002", "/0000003"};
    QCOMPARE(stored("standby1 || '/' || NO"), expected);
    // Every clerk writes new receipts; an ordinary user's takes the next number.
    ReceiptDesk::Form typed = form();
    typed.number = QStringLiteral("0000900");
    const ReceiptDesk::Saved saved = desk.save(typed);
    QCOMPARE(saved.outcome, ReceiptDesk::Outcome::Saved);
    // An ordinary user's typed number is replaced by the next number, 0000041.
    QCOMPARE(saved.receipt.number, changes ? "0000900" : "0000041");
    // Only administrators correct a stored receipt, whatever called the desk.
    ReceiptDesk::Form opened;
    // Opening succeeds for any right; the refusal comes only at save.
    QCOMPARE(desk.openRow(0, opened), ReceiptDesk::Opened::Opened);
    opened.payer = QStringLiteral("改过");
    QCOMPARE(desk.save(opened).outcome,
             changes ? ReceiptDesk::Outcome::Saved : ReceiptDesk::Outcome::NotAllowed);
    QCOMPARE(stored("name").contains("改过"), changes);
}

QTEST_MAIN(DeskTest)
#include "tst_desk.moc"
