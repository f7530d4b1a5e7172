#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// Adds a user with a name, a password typed twice and a right; `byUser` is the user adding it.
class CAddUserDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAddUserDlg(const QString &byUser, QWidget *parent = nullptr);
    void add();

private:
    QString m_byUser;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_confirmation;
    QComboBox *m_right;
};

// Changes a user's password, given the old one; `byUser` is the user changing it.
class CModifyUserDlg : public QDialog
{
    Q_OBJECT
public:
    CModifyUserDlg(const QString &byUser, const QString &userName, QWidget *parent = nullptr);
    void change();

private:
    QString m_byUser;
    QString m_userName;
    QString m_storedPassword;
    QLineEdit *m_oldPassword;
    QLineEdit *m_newPassword;
    QLineEdit *m_confirmation;
};

// Asks for the password of the user about to be deleted.
class CDeleteUserDlg : public QDialog
{
    Q_OBJECT
public:
    CDeleteUserDlg(const QString &userName, QWidget *parent = nullptr);
    void confirm();

private:
    QString m_storedPassword;
    QLineEdit *m_password;
};
