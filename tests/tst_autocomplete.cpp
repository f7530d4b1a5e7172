/*
 * Drives a CAutoCompleteCombo with real key events to pin down its inline completion. Typing a
 * prefix fills in the first matching item and selects the added tail. Deleting never completes,
 * Escape undoes only a suggestion, and replacing the items leaves the edit text alone. Qt Test
 * calls init before each test function, so every test starts from a fresh, shown, focused combo
 * holding "abc", "abd" and "Xyz" with empty edit text.
 */
#include "gui/controls/CAutoCompleteCombo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

class AutoCompleteTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void completesWithTheFirstMatchingEntry();
    void deletingNeverCompletes_data();
    void deletingNeverCompletes();
    void escapeRejectsTheSuggestionOnly();
    void unknownTextStaysAsTyped();
    void caseFollowsTheEntry();
    void newEntriesKeepTheEditText();

private:
    // Held by pointer so that init can drop the previous test's combo simply by replacing it.
    std::unique_ptr<CAutoCompleteCombo> m_combo;
};

void AutoCompleteTest::init()
{
    m_combo = std::make_unique<CAutoCompleteCombo>(false);
    m_combo->setItems({"abc", "abd", "Xyz"});
    m_combo->setEditText(QString());
    m_combo->show();
    // Focus and key handling need the window on screen, so the test stops early if it never
    // appears.
    QVERIFY(QTest::qWaitForWindowExposed(m_combo.get()));
    m_combo->lineEdit()->setFocus();
}

void AutoCompleteTest::completesWithTheFirstMatchingEntry()
{
    QLineEdit *edit = m_combo->lineEdit();
    QTest::keyClick(edit, 'a');
    // 'a' matches both "abc" and "abd"; the earlier item wins, and the tail "bc" stays selected so
    // the next key overwrites it.
    QCOMPARE(edit->text(), "abc");
    QCOMPARE(edit->selectedText(), "bc");
    QTest::keyClick(edit, 'b');
    QCOMPARE(edit->text(), "abc");
    QCOMPARE(edit->selectedText(), "c");
    // 'd' replaces the selected "c" and gives the full entry "abd", which leaves nothing to
    // select.
    QTest::keyClick(edit, 'd');
    QCOMPARE(edit->text(), "abd");
    QCOMPARE(edit->selectedText(), "");
}

void AutoCompleteTest::deletingNeverCompletes_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    QTest::newRow("Delete") << int(Qt::Key_Delete);
}

void AutoCompleteTest::deletingNeverCompletes()
{
    QFETCH(int, key);
    // Keys go where the keyboard sends them: to the widget that has the focus.
    QWidget *typing = QApplication::focusWidget();
    QVERIFY(typing);
    QLineEdit *edit = m_combo->lineEdit();
    QTest::keyClick(typing, 'a');
    QCOMPARE(edit->text(), "abc");
    // The selected tail goes, and no completion comes back.
    QTest::keyClick(typing, Qt::Key(key));
    // With "bc" selected, either key removes only the selection, and "a" stays uncompleted even
    // though it still matches.
    QCOMPARE(edit->text(), "a");
    QTest::keyClick(typing, Qt::Key_Backspace);
    QCOMPARE(edit->text(), "");
    // A fresh keystroke after deleting completes again, so the suppression lasts only for the
    // delete itself.
    QTest::keyClick(typing, 'a');
    QCOMPARE(edit->text(), "abc");
}

void AutoCompleteTest::escapeRejectsTheSuggestionOnly()
{
    QWidget *typing = QApplication::focusWidget();
    QTest::keyClick(typing, 'a');
    QCOMPARE(m_combo->lineEdit()->text(), "abc");
    // Sent as a raw event instead of a keyClick so that isAccepted can be read afterwards.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(typing, &escape);
    QCOMPARE(m_combo->lineEdit()->text(), "a");
    QVERIFY(escape.isAccepted()); // the window does not see it
    // A text selected whole, as on entering the box, is no suggestion: Escape leaves it.
    m_combo->setEditText("abd");
    m_combo->lineEdit()->selectAll();
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(typing, &again);
    QCOMPARE(m_combo->lineEdit()->text(), "abd");
}

void AutoCompleteTest::unknownTextStaysAsTyped()
{
    QLineEdit *edit = m_combo->lineEdit();
    QTest::keyClicks(edit, "qa");
    QCOMPARE(edit->text(), "qa");
    // No entry starts with "q", so the text stays as typed, with the cursor at its end.
    QCOMPARE(edit->cursorPosition(), 2);
    QCOMPARE(edit->selectedText(), "");
}

void AutoCompleteTest::caseFollowsTheEntry()
{
    QLineEdit *edit = m_combo->lineEdit();
    // Matching ignores case, and the completion takes the entry's own case, turning 'x' into
    // "Xyz".
    QTest::keyClick(edit, 'x');
    QCOMPARE(edit->text(), "Xyz");
    QCOMPARE(edit->selectedText(), "yz");
}

void AutoCompleteTest::newEntriesKeepTheEditText()
{
    m_combo->setEditText("typed");
    m_combo->setItems({"b", "a"});
    QCOMPARE(m_combo->currentText(), "typed");
    // Items keep the order they are given in, unsorted, and the typed text survives the
    // replacement.
    QCOMPARE(m_combo->itemText(0), "b");
}

QTEST_MAIN(AutoCompleteTest)
#include "tst_autocomplete.moc"
