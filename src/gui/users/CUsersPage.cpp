/*
 * Lists every user of the store with a number, name and right, beside buttons for the marked user.
 * The buttons toggle that user's right, add a user, change a password, delete a user and cancel
 * direct login. Marking a row by mouse or arrow keys sets the right button's label and the right
 * it will give. Actions that change the store reread it into the list. Administrator-only buttons
 * are disabled for ordinary users, and their handlers check the session again before acting.
 */
#include "CUsersPage.h"

#include "CUserDialogs.h"
#include "core/settings/StoredSettings.h"
#include "core/users/DirectLogin.h"
#include "core/users/Session.h"
#include "core/users/UserStore.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"
#include "gui/reports/CSortListCtrl.h"

#include <QGridLayout>
#include <QPushButton>

namespace
{

enum Column { Number, Name, Right };
// The right and direct-login buttons take access keys of their own, so that a clerk picks a row
// with the arrows and changes it from the keyboard.
const QString MakeAdministrator = QStringLiteral("设为管理员(&R)");
const QString RemoveAdministrator = QStringLiteral("取消管理员(&R)");

} // namespace

// m_rows is declared before m_list, so its default initialiser has already run when the list is
// built on it. Reordering the members would hand the list a null model.
CUsersPage::CUsersPage(const Session &session, QWidget *parent)
    : QWidget(parent), m_session(session),
      m_list(numbered(new CSortListCtrl(m_rows, this), "1036")),
      m_rightButton(numbered(new CHoverButton(MakeAdministrator, this), "1053"))
{
    fillBackground(this, QColor(252, 252, 252));
    m_list->setRowHeight(15);
    m_list->setColumns({{QStringLiteral("序号"), 40},
                        {QStringLiteral("用户名"), 100},
                        {QStringLiteral("权限"), 60}});
    connect(m_list, &QAbstractItemView::clicked, this, &CUsersPage::rowClicked);
    // Listening to current-row changes as well as clicks keeps the right button in step when rows
    // are marked from the keyboard.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &CUsersPage::rowClicked);
    connect(m_list, &QAbstractItemView::doubleClicked, this, &CUsersPage::modifyUser);

    QPushButton *add = numbered(new CHoverButton(QStringLiteral("添加(&A)..."), this), "1011");
    auto *modify = numbered(new CHoverButton(QStringLiteral("修改(&M)..."), this), "1012");
    QPushButton *remove = numbered(new CHoverButton(QStringLiteral("删除(&D)"), this), "7");
    auto *direct = numbered(new CHoverButton(QStringLiteral("取消直接登录(&L)"), this), "1043");
    connect(add, &QPushButton::clicked, this, &CUsersPage::addUser);
    connect(modify, &QPushButton::clicked, this, &CUsersPage::modifyUser);
    connect(remove, &QPushButton::clicked, this, &CUsersPage::deleteUser);
    connect(direct, &QPushButton::clicked, this, &CUsersPage::cancelDirectLogin);
    connect(m_rightButton, &QPushButton::clicked, this, &CUsersPage::toggleRight);

    auto *layout = new QGridLayout(this);
    layout->addWidget(m_list, 0, 0, 6, 1);
    layout->addWidget(m_rightButton, 0, 1);
    layout->addWidget(add, 1, 1);
    layout->addWidget(modify, 2, 1);
    layout->addWidget(remove, 3, 1);
    layout->addWidget(direct, 4, 1);
    fillList();
    const bool administrator = !m_session.isOrdinaryUser();
    // Modify and cancel-direct-login stay enabled for ordinary users.
    for (QPushButton *button : {m_rightButton, add, remove})
        button->setEnabled(administrator);
}

void CUsersPage::fillList()
{
    const std::optional<QList<UserStore::User>> users = UserStore::users();
    std::vector<QStringList> rows;
    for (const UserStore::User &user : users.value_or(QList<UserStore::User>())) {
        const int index = int(rows.size());
        // Any right other than the ordinary one is shown as administrator, both here and in
        // rowClicked.
        const QString right = user.right == UserStore::OrdinaryRight
                                  ? UserStore::OrdinaryRight
                                  : UserStore::AdministratorRight;
        // The number column counts from 1 in store order, so the third user read shows "3". A
        // failed read gives an empty list.
        rows.push_back({QString::number(index + 1), user.name, right});
    }
    m_rows->setRows(std::move(rows));
}

QString CUsersPage::markedName() const
{
    const int row = m_list->markedRow();
    return row < 0 ? QString() : m_rows->text(row, Name);
}

void CUsersPage::rowClicked()
{
    const int row = m_list->markedRow();
    if (row < 0)
        return;
    const bool administrator = m_rows->text(row, Right) != UserStore::OrdinaryRight;
    // The pending right is the opposite of the row's: an administrator row sets the button to
    // remove the right, and an ordinary row sets it to grant it.
    m_pendingRight = administrator ? UserStore::OrdinaryRight : UserStore::AdministratorRight;
    m_rightButton->setText(administrator ? RemoveAdministrator : MakeAdministrator);
}

void CUsersPage::addUser()
{
    if (m_session.isOrdinaryUser())
        return;
    CAddUserDlg dialog(m_session.userName);
    dialog.exec();
    fillList();
}

void CUsersPage::modifyUser()
{
    if (m_list->markedRow() < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择您要修改的行!"));
        return;
    }
    // An ordinary user may open the window only on their own row, while administrators may open it
    // on any row.
    if (m_session.isOrdinaryUser() && markedName() != m_session.userName) {
        MessageBoxes::warn(this, QStringLiteral("普通用户只能修改自己的密码!"));
        return;
    }
    CModifyUserDlg dialog(m_session.userName, markedName());
    dialog.exec();
}

void CUsersPage::deleteUser()
{
    if (m_session.isOrdinaryUser())
        return;
    // The checks run in order: a marked row, more than one user, not the signed-in user, a Yes
    // answer (No is the default), and then the user's own password. The store deletes the user and
    // the list refreshes only after all of them pass.
    const int row = m_list->markedRow();
    const QString name = markedName();
    if (row < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择您要删除的行!"));
    } else if (m_rows->rowCount() == 1) {
        MessageBoxes::warn(this, QStringLiteral("当前只有一个用户不能再删除了!"));
    } else if (name == m_session.userName) {
        MessageBoxes::warn(this, QStringLiteral("当前用户“ %1 ”正在使用无法删除!").arg(name));
    } else if (MessageBoxes::ask(this, {QStringLiteral("真的要删除用户“ %1 ”吗？").arg(name),
                                        QStringLiteral("注意"), QMessageBox::Warning,
                                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) ==
               QMessageBox::Yes) {
        CDeleteUserDlg confirmation(name);
        if (confirmation.exec() == QDialog::Accepted &&
            UserStore::deleteUser(m_session.userName, name))
            fillList();
    }
    // Focus goes back to the list whichever branch ran.
    m_list->setFocus();
}

void CUsersPage::cancelDirectLogin()
{
    // A ledger an earlier version wrote keeps the choice in its settings row too.
    if (DirectLogin::cancel() && SettingsWriter::cancelDirectLogin())
        MessageBoxes::ask(this, {QStringLiteral("设置成功！"), QString(), QMessageBox::NoIcon});
}

void CUsersPage::toggleRight()
{
    if (m_session.isOrdinaryUser())
        return;
    if (m_list->markedRow() < 0) {
        MessageBoxes::warn(this, QStringLiteral("请选择您要修改的行!"));
        return;
    }
    const QString name = markedName();
    // A user cannot change their own right, so the signed-in administrator cannot demote
    // themselves.
    if (name == m_session.userName) {
        MessageBoxes::warn(this, QStringLiteral("不可取消用户自己的管理员权限！"),
                           QStringLiteral("警告"));
        return;
    }
    // On success the list is reread; a failed store call leaves it as it was.
    if (UserStore::setRight(m_session.userName, name, m_pendingRight))
        fillList();
}
