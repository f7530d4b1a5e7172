#pragma once

#include <QDialog>

class QLineEdit;

// The width and height of the custom paper, used with paper format 1.
class CPaperSizeDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CPaperSizeDlg(QWidget *parent = nullptr);

    void save();

private:
    QLineEdit *m_width;
    QLineEdit *m_height;
};
