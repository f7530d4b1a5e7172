#pragma once

#include <QDialog>

class QLineEdit;

// The login window: asks for the user and the password, then runs the main window.
class CLoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CLoginDlg(QWidget *parent = nullptr);

    void setUserName(const QString &userName);

private:
    void login();

    QLineEdit *m_userName;
};
