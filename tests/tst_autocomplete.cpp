#include "ui/CAutoCompleteCombo.h"

#include <QLineEdit>
#include <QTest>

class AutoCompleteTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void completesWithTheFirstMatchingEntry();
    void deletingNeverCompletes();
    void unknownTextStaysAsTyped();
    void caseFollowsTheEntry();
    void newEntriesKeepTheEditText();

private:
    std::unique_ptr<CAutoCompleteCombo> m_combo;
};

void AutoCompleteTest::init()
{
    m_combo = std::make_unique<CAutoCompleteCombo>(false);
    m_combo->setItems({"abc", "abd", "Xyz"});
    m_combo->setEditText(QString());
    m_combo->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_combo.get()));
    m_combo->lineEdit()->setFocus();
}

void AutoCompleteTest::completesWithTheFirstMatchingEntry()
{
    QLineEdit *edit = m_combo->lineEdit();
    QTest::keyClick(edit, 'a');
    QCOMPARE(edit->text(), "abc");
    QCOMPARE(edit->selectedText(), "bc");
    QTest::keyClick(edit, 'b');
    QCOMPARE(edit->text(), "abc");
    QCOMPARE(edit->selectedText(), "c");
    QTest::keyClick(edit, 'd');
    QCOMPARE(edit->text(), "abd");
    QCOMPARE(edit->selectedText(), "");
}

void AutoCompleteTest::deletingNeverCompletes()
{
    QLineEdit *edit = m_combo->lineEdit();
    QTest::keyClick(edit, 'a');
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), "a");
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), "");
    QTest::keyClick(edit, 'a');
    QCOMPARE(edit->text(), "abc");
}

void AutoCompleteTest::unknownTextStaysAsTyped()
{
    QLineEdit *edit = m_combo->lineEdit();
    QTest::keyClicks(edit, "qa");
    QCOMPARE(edit->text(), "qa");
    QCOMPARE(edit->cursorPosition(), 2);
    QCOMPARE(edit->selectedText(), "");
}

void AutoCompleteTest::caseFollowsTheEntry()
{
    QLineEdit *edit = m_combo->lineEdit();
    QTest::keyClick(edit, 'x');
    QCOMPARE(edit->text(), "Xyz");
    QCOMPARE(edit->selectedText(), "yz");
}

void AutoCompleteTest::newEntriesKeepTheEditText()
{
    m_combo->setEditText("typed");
    m_combo->setItems({"b", "a"});
    QCOMPARE(m_combo->currentText(), "typed");
    QCOMPARE(m_combo->itemText(0), "b");
}

QTEST_MAIN(AutoCompleteTest)
#include "tst_autocomplete.moc"
