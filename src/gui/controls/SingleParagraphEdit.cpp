/*
 * Keeps the edit to one paragraph: Return and Enter are accepted and dropped before the base class
 * can insert a break, and text from a paste or drop has every match of the pattern removed before
 * it is inserted as plain text.
 */
#include "SingleParagraphEdit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>

SingleParagraphEdit::SingleParagraphEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void SingleParagraphEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SingleParagraphEdit::insertFromMimeData(const QMimeData *source)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x2028\\x2029]"));
    insertPlainText(source->text().remove(lineBreaks));
}
