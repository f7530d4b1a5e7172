#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
struct Session;

// The login window: the users of the store, the password, and whether the next start skips this
// window. A successful login puts the user and their right into the session and accepts the
// window; an empty store first gets the default administrator "admin" with the empty password.
class CLoginDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CLoginDlg(Session &session, QWidget *parent = nullptr);

    void setUserName(const QString &userName);
    void login();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void prepareOpening();
    void fillUserList();
    void showUserName();

    Session &m_session;
    QString m_userName;
    bool m_opened = false;
    QComboBox *m_users;
    QLineEdit *m_password;
    QCheckBox *m_directLogin;
};
