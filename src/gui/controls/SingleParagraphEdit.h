#pragma once

#include <QPlainTextEdit>

// A field that wraps its text over several lines but holds one paragraph: Enter types nothing,
// line breaks in pasted text are dropped, and Tab moves to the next control.
class SingleParagraphEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit SingleParagraphEdit(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
};
