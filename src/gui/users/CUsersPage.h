#pragma once

#include "core/lists/SortListModel.h"
#include <QWidget>

class CSortListCtrl;
struct Session;
class QPushButton;

// The users page: every user with their right; add, change a password, delete, switch direct
// login off, and make a user an administrator or an ordinary user. An ordinary user may only
// change passwords and switch direct login off.
class CUsersPage : public QWidget
{
    Q_OBJECT
public:
    explicit CUsersPage(const Session &session, QWidget *parent = nullptr);

    void addUser();
    void modifyUser();
    void deleteUser();
    void cancelDirectLogin();
    void toggleRight();

private:
    void fillList();
    void rowClicked();
    QString markedName() const;

    const Session &m_session;
    SortListModel *m_rows = new SortListModel;
    CSortListCtrl *m_list;
    QPushButton *m_rightButton;
    QString m_pendingRight;
};
