/*
 * Drives the CItemsPage settings page through its add, modify and delete commands, its category
 * box, its list and its text box. Each result is checked three ways: what the list control shows,
 * what the table holds, and which lists the settings store announced through itemsChanged. init
 * builds a fresh program folder holding three items, a message box recorder, the shown page, and
 * then the spy, so only changes made by the test itself are recorded. cleanup tears these down in
 * reverse order, because the spy and the page both refer to the folder's settings.
 */
#include "TestSupport.h"

#include "core/store/StoreDialect.h"

#include "gui/reports/CSortListCtrl.h"
#include "gui/settings/CItemsPage.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class ItemsTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void addRefusesEmptyAndShownTexts();
    void itemTextHoldsNoLineBreak();
    void sameTextMayStandInAnotherCategory();
    void modifyChangesTheSelectedEntry();
    void deleteSelectsTheRowThatFollows();
    void categorySwitchKeepsTheTypedText();
    void rowClickFillsTheText();
    void arrowsFillTheTextAndThePageOpensOnIt();
    void enterOnTheRealDeleteQuestionKeepsTheEntry();
    void altOOnTheRealDeleteQuestionDeletesTheEntry();
    void pastedControlCharactersAreNotStored();

private:
    QStringList shown() const;
    QStringList stored(const char *table) const;
    // Sets the text box's content at once, without key events, so the page's key handling plays no
    // part.
    void type(const QString &text)
    {
        m_page->findChild<QPlainTextEdit *>("1046")->setPlainText(text);
    }
    CSortListCtrl *list() const { return m_page->findChild<CSortListCtrl *>("1036"); }
    // The lists the page announced as changed.
    QList<ItemTables::List> announced() const
    {
        // Each spy entry is the argument list of one itemsChanged emission; its first argument is
        // the list that changed, and repeats are kept.
        QList<ItemTables::List> lists;
        for (const QList<QVariant> &signal : *m_announced)
            lists << signal.value(0).value<ItemTables::List>();
        return lists;
    }

    std::unique_ptr<ProgramFolderFixture> m_folder;
    std::unique_ptr<MessageBoxRecorder> m_boxes;
    std::unique_ptr<CItemsPage> m_page;
    std::unique_ptr<QSignalSpy> m_announced;
};

void ItemsTest::init()
{
    m_folder = std::make_unique<ProgramFolderFixture>();
    m_boxes = std::make_unique<MessageBoxRecorder>();
    // The rows are seeded before the page is built, so the page opens listing these three.
    m_folder->exec("insert into NReceitems values ('房租'), ('水电费'), ('物业费')");
    m_page = std::make_unique<CItemsPage>(m_folder->settings());
    m_page->show();
    m_announced = std::make_unique<QSignalSpy>(&m_folder->settings(), &SettingsStore::itemsChanged);
}

void ItemsTest::cleanup()
{
    m_announced.reset();
    m_page.reset();
    m_boxes.reset();
    m_folder.reset();
}

QStringList ItemsTest::shown() const
{
    QStringList texts;
    // Column 1 holds the item text; column 0 holds the row's one-based number.
    for (int row = 0; row < list()->listModel()->rowCount(); ++row)
        texts << list()->listModel()->text(row, 1);
    return texts;
}

QStringList ItemsTest::stored(const char *table) const
{
    QStringList texts;
    // Read back in the dialect's list order so the stored rows line up with the order the list
    // shows them.
    const QString statement = QStringLiteral("select items from %1 order by %2")
                                  .arg(QLatin1String(table), StoreDialect::listOrder());
    for (const QStringList &row : m_folder->rows(statement))
        texts << row[0];
    return texts;
}

void ItemsTest::addRefusesEmptyAndShownTexts()
{
    QCOMPARE(shown(), (QStringList{"房租", "水电费", "物业费"}));
    // An empty text and a text already listed are both refused with a warning, and neither
    // announces a change.
    type("");
    m_page->add();
    QCOMPARE(m_boxes->texts().last(), "名目不能为空!");
    type("水电费");
    m_page->add();
    QCOMPARE(m_boxes->texts().last(), "此项已存在!");
    QCOMPARE(m_boxes->requests().last().caption, "注意");
    QVERIFY(announced().isEmpty());

    // Quotes and a percent sign must reach the table unchanged; comparing UTF-8 bytes makes any
    // altered byte show in a failure.
    const QString awkward = QStringLiteral("O'Neil \"押金\" 100%");
    type(awkward);
    m_page->add();
    QCOMPARE(stored("NReceitems").last().toUtf8(), awkward.toUtf8());
    QCOMPARE(shown().last(), awkward);
    // The new entry becomes row 3, is selected, and its number column reads 4.
    QCOMPARE(list()->selectedRowIndexes(), QList<int>{3});
    QCOMPARE(list()->listModel()->text(3, 0), "4");
    QVERIFY(announced().contains(ItemTables::ReceiptItems));
    // Only the receipt-items list is announced, not the payers list.
    QVERIFY(!announced().contains(ItemTables::Payers));
}

void ItemsTest::itemTextHoldsNoLineBreak()
{
    auto *text = m_page->findChild<QPlainTextEdit *>("1046");
    text->setFocus();
    text->clear();
    // Each character arrives as a key event that carries text but no key code.
    for (QChar ch : QStringLiteral("押金"))
        QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    // Return, Enter, and the CR LF and LF inside the pasted text all stay out of the box, leaving
    // one line.
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_Enter);
    QGuiApplication::clipboard()->setText("（一\r\n季度）\n");
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text->toPlainText(), "押金（一季度）");
    // Tab moves the focus on instead of inserting a tab character.
    QTest::keyClick(text, Qt::Key_Tab);
    QVERIFY(!text->hasFocus());
    QCOMPARE(text->toPlainText(), "押金（一季度）");
    m_page->add();
    QCOMPARE(stored("NReceitems").last(), "押金（一季度）");
}

void ItemsTest::sameTextMayStandInAnotherCategory()
{
    // The combo index comes from ItemTables::List, so the box's entries are expected in that
    // enum's order; Payers stores into RECEIVE_ITEMS, which starts empty here.
    m_page->findChild<QComboBox *>("1045")->setCurrentIndex(ItemTables::Payers);
    type("房租");
    m_page->add();
    QCOMPARE(stored("RECEIVE_ITEMS"), QStringList{"房租"});
    QVERIFY(announced().contains(ItemTables::Payers));
    QVERIFY(!announced().contains(ItemTables::ReceiptItems));
}

void ItemsTest::modifyChangesTheSelectedEntry()
{
    list()->clearSelection();
    m_page->modify();
    QCOMPARE(m_boxes->texts().last(), "请选择需要修改的项!");
    list()->selectOnly(1);
    // Row 1 already reads this text, yet renaming it to the same text is still refused as
    // existing.
    type("水电费");
    m_page->modify();
    QCOMPARE(m_boxes->texts().last(), "此项已存在!");
    type("");
    m_page->modify();
    QCOMPARE(m_boxes->texts().last(), "名目不能为空!");
    type("电费");
    m_page->modify();
    // The entry changes in place: the order is kept and row 1 stays selected.
    QCOMPARE(stored("NReceitems"), (QStringList{"房租", "电费", "物业费"}));
    QCOMPARE(list()->selectedRowIndexes(), QList<int>{1});
}

void ItemsTest::deleteSelectsTheRowThatFollows()
{
    list()->clearSelection();
    m_page->remove();
    QCOMPARE(m_boxes->texts().last(), "请选择需要删除的项!");

    list()->selectOnly(0);
    // answerNext sets the recorder's reply to the next question; Cancel leaves all three rows and
    // the selection as they were.
    m_boxes->answerNext(QMessageBox::Cancel);
    m_page->remove();
    QCOMPARE(m_boxes->texts().last(), "确定要删除<房租>记录吗?");
    QCOMPARE(m_boxes->requests().last().icon, QMessageBox::NoIcon);
    QCOMPARE(stored("NReceitems").size(), 3);
    QCOMPARE(list()->selectedRowIndexes(), QList<int>{0});

    m_boxes->answerNext(QMessageBox::Ok); // the delete is confirmed
    m_page->remove();
    // With row 0 gone, the row that followed moves up to index 0 and is selected.
    QCOMPARE(shown(), (QStringList{"水电费", "物业费"}));
    QCOMPARE(list()->selectedRowIndexes(), QList<int>{0});
    // Deleting the last row, which has no follower, selects the row before it.
    list()->selectOnly(1);
    m_boxes->answerNext(QMessageBox::Ok);
    m_page->remove();
    QCOMPARE(shown(), QStringList{"水电费"});
    QCOMPARE(list()->selectedRowIndexes(), QList<int>{0});
}

void ItemsTest::categorySwitchKeepsTheTypedText()
{
    m_folder->exec("insert into PAY_MODULE_ITEMS values ('现金')");
    type("正在输入");
    // Switching to pay modules lists that table's row and column header while the typed text stays
    // in the box.
    m_page->findChild<QComboBox *>("1045")->setCurrentIndex(ItemTables::PayModules);
    QCOMPARE(shown(), QStringList{"现金"});
    QCOMPARE(list()->listModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             "收款方式");
    QCOMPARE(m_page->findChild<QPlainTextEdit *>("1046")->toPlainText(), "正在输入");
}

void ItemsTest::rowClickFillsTheText()
{
    // Clicks the middle of row 2's text cell in the viewport.
    const QRect cell = list()->visualRect(list()->model()->index(2, 1));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_page->findChild<QPlainTextEdit *>("1046")->toPlainText(), "物业费");
}

void ItemsTest::arrowsFillTheTextAndThePageOpensOnIt()
{
    // Focus calls only take effect once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
    // Opened as the settings window opens its pages: the page is given the focus.
    m_page->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_page->findChild<QPlainTextEdit *>("1046"));
    list()->setFocus();
    // Home and Down move the current row, and each move copies that row's text into the box.
    QTest::keyClick(list(), Qt::Key_Home);
    QCOMPARE(m_page->findChild<QPlainTextEdit *>("1046")->toPlainText(), "房租");
    QTest::keyClick(list(), Qt::Key_Down);
    QCOMPARE(m_page->findChild<QPlainTextEdit *>("1046")->toPlainText(), "水电费");
}

void ItemsTest::enterOnTheRealDeleteQuestionKeepsTheEntry()
{
    list()->selectOnly(0);
    // Clicking the button named 7 asks the delete question; Enter takes its default 取消, so all
    // three rows stay.
    QCOMPARE(enterOnTheRealBox([this] { m_page->findChild<QPushButton *>("7")->click(); }),
             "确定要删除<房租>记录吗?");
    QCOMPARE(stored("NReceitems").size(), 3);
}

// The question defaults to 取消; its 确定 takes one key all the same.
void ItemsTest::altOOnTheRealDeleteQuestionDeletesTheEntry()
{
    list()->selectOnly(0);
    // Alt+O reaches 确定 even though it is not the default, and one row is deleted.
    QCOMPARE(keyOnTheRealBox([this] { m_page->findChild<QPushButton *>("7")->click(); }, Qt::Key_O,
                             Qt::AltModifier),
             "确定要删除<房租>记录吗?");
    QCOMPARE(stored("NReceitems").size(), 2);
}

void ItemsTest::pastedControlCharactersAreNotStored()
{
    // Text copied from another program can carry a NUL, which a server refuses outright.
    auto *text = m_page->findChild<QPlainTextEdit *>("1046");
    text->setFocus();
    text->clear();
    // The clipboard holds 押 and 金, with a NUL after the first and a BEL after the second.
    QGuiApplication::clipboard()->setText(QStringLiteral("押") + QChar(0) + "金" + QChar(7));
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    // The button named 1011 stores the text; no message box appears, so the control characters are
    // dropped, not refused.
    QTest::mouseClick(m_page->findChild<QPushButton *>("1011"), Qt::LeftButton);
    QCOMPARE(m_boxes->texts(), QStringList());
    QCOMPARE(stored("NReceitems").last().toUtf8(), QStringLiteral("押金").toUtf8());
    QCOMPARE(shown().last(), "押金");
}

QTEST_MAIN(ItemsTest)
#include "tst_items.moc"
