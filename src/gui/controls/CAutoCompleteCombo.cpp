/*
 * Makes an editable combo box complete as the user types. Key presses are seen both in the box and
 * through a filter on its line edit, and takeKey decides from each whether the next edit may
 * complete. complete then runs on textEdited, picks the first matching entry, selects the added
 * tail and records where it starts for Escape.
 */
#include "CAutoCompleteCombo.h"

#include "DisplayOrder.h"

#include <QKeyEvent>
#include <QLineEdit>

CAutoCompleteCombo::CAutoCompleteCombo(bool sorted, QWidget *parent)
    : QComboBox(parent), m_sorted(sorted)
{
    setEditable(true);
    // NoInsert keeps Enter from adding the typed text as an entry, and the built-in completer is
    // removed so it does not compete with complete().
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    lineEdit()->installEventFilter(this);
    // textEdited fires only for user edits, so complete()'s own setText does not trigger it again.
    connect(lineEdit(), &QLineEdit::textEdited, this, &CAutoCompleteCombo::complete);
}

void CAutoCompleteCombo::setItems(QStringList items)
{
    if (m_sorted)
        sortForDisplay(items);
    // clear() would empty the edit text, so it is put back after the new entries.
    const QString text = currentText();
    clear();
    addItems(items);
    setEditText(text);
}

// Keys reach the text field through the box (which hands them on without the field's filters)
// or directly when the field has the focus itself: both ways are watched.
bool CAutoCompleteCombo::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && takeKey(*static_cast<QKeyEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void CAutoCompleteCombo::keyPressEvent(QKeyEvent *event)
{
    if (takeKey(*event)) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

bool CAutoCompleteCombo::takeKey(const QKeyEvent &key)
{
    // Without this, deleting the selected tail would be an edit that completes it straight back.
    m_completing = key.key() != Qt::Key_Backspace && key.key() != Qt::Key_Delete;
    QLineEdit *edit = lineEdit();
    // Only the tail a completion selected goes, not a text selected whole on entering the box.
    const bool completedTail = m_completedFrom > 0 && edit->selectionStart() == m_completedFrom &&
                               edit->selectionEnd() == edit->text().size();
    if (key.key() != Qt::Key_Escape || !completedTail)
        return false;
    edit->setText(edit->text().left(m_completedFrom));
    m_completedFrom = -1;
    return true;
}

void CAutoCompleteCombo::complete(const QString &typed)
{
    if (!m_completing || typed.isEmpty())
        return;
    QLineEdit *edit = lineEdit();
    const int found = findText(typed, Qt::MatchStartsWith);
    if (found < 0)
        return;
    // Taken before setText, which moves the cursor to the end and drops the selection.
    const int selectionStart = edit->selectionStart();
    const int selectionEnd = selectionStart + int(edit->selectedText().size());
    const int cursor = edit->cursorPosition();
    const QString entry = itemText(found);
    setCurrentIndex(found);
    edit->setText(entry);
    // Typing before the end of the text keeps the cursor and selects nothing. At the end, typed
    // "ab" matching "Abcd" shows "Abcd" with "cd" selected and m_completedFrom 2; the entry's own
    // case replaces what was typed.
    const bool typingInside =
        selectionStart >= 0 ? selectionEnd < typed.size() : cursor < typed.size();
    if (typingInside) {
        edit->setCursorPosition(cursor);
        return;
    }
    edit->setSelection(int(typed.size()), int(entry.size()) - int(typed.size()));
    m_completedFrom = int(typed.size());
}
