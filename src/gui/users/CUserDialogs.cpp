/*
 * Three small windows for user maintenance: one adds a user, one changes a password, and one
 * confirms a deletion by asking for the user's password. They share helpers that build masked
 * password fields, build the default and cancel buttons, and read a user's stored password when a
 * window is built. Each action button runs a check method that warns and keeps the window open
 * when a check fails. The window is accepted only when every check passes and, where a store call
 * is made, that call succeeds. The deletion window itself deletes nothing.
 */
#include "CUserDialogs.h"

#include "core/base/TypedText.h"
#include "core/store/StoreConnection.h"
#include "core/users/Passwords.h"
#include "core/users/UserStore.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace
{

QLineEdit *passwordEdit(QWidget *parent, const char *id)
{
    auto *edit = numbered(new QLineEdit(parent), id);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The default button with its label, and "取消(&C)".
QHBoxLayout *actionButtons(QDialog *dialog, const QString &action, void (*run)(QDialog *))
{
    auto *ok = numbered(new CHoverButton(action, dialog), "1");
    ok->setDefault(true);
    auto *cancel = numbered(new CHoverButton(QStringLiteral("取消(&C)"), dialog), "2");
    // The run pointer takes the dialog, so each caller passes a captureless lambda that casts it
    // back to its own class. Using the dialog as the connection context drops the link when the
    // dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, dialog, [dialog, run] { run(dialog); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

// The stored password of a user, read when a window opens; empty when there is no such user.
QString storedPasswordOf(const QString &name, QWidget *parent, bool sayWhenMissing)
{
    // A store that cannot be opened also gives the empty string, as a missing user does. Later
    // checks then compare against an empty stored password.
    StoreConnection store;
    if (!store.isOpen())
        return QString();
    StoreCursor row =
        store.query(QStringLiteral("select * from \"USER\" where userName = ?"), {name});
    // Only the first matching row is used, and its column at index 3 is returned.
    if (row.next())
        return row.text(3);
    // Only the delete window shows this message; the password window stays silent.
    if (sayWhenMissing)
        MessageBoxes::ask(parent, {QStringLiteral("不存在此用户"), QString(), QMessageBox::NoIcon});
    return QString();
}

} // namespace

CAddUserDlg::CAddUserDlg(const QString &byUser, QWidget *parent)
    : QDialog(parent), m_byUser(byUser), m_name(numbered(new QLineEdit(this), "1048")),
      m_password(passwordEdit(this, "1050")), m_confirmation(passwordEdit(this, "1051")),
      m_right(numbered(new QComboBox(this), "1002"))
{
    setWindowTitle(QStringLiteral("添加新用户"));
    // Index 0, the administrator right, is preselected, and add maps the index back in the same
    // order.
    m_right->addItems({UserStore::AdministratorRight, UserStore::OrdinaryRight});
    m_right->setCurrentIndex(0);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("用户名："), m_name);
    form->addRow(QStringLiteral("   密码："), m_password);
    form->addRow(QStringLiteral("   确认密码："), m_confirmation);
    form->addRow(QStringLiteral("   用户权限："), m_right);
    form->addRow(actionButtons(this, QStringLiteral("添加(&A)"),
                               [](QDialog *d) { static_cast<CAddUserDlg *>(d)->add(); }));
}

void CAddUserDlg::add()
{
    const QString name = TypedText::clean(m_name->text());
    const std::optional<QList<UserStore::User>> users = UserStore::users();
    // If the user list cannot be read, exists is false and the name is not rejected here; addUser
    // decides.
    const bool exists =
        users && std::any_of(users->begin(), users->end(),
                             [&name](const UserStore::User &user) { return user.name == name; });
    if (name.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("用户名不能为空!"), QStringLiteral("注意"));
        return;
    }
    if (exists) {
        MessageBoxes::warn(this, QStringLiteral("此用户名已存在,请选择其它用户名!"),
                           QStringLiteral("注意"));
        return;
    }
    // Two empty password fields count as equal and pass this check.
    if (m_password->text() != m_confirmation->text()) {
        MessageBoxes::warn(this, QStringLiteral("两次输入的密码不同!"), QStringLiteral("注意"));
        return;
    }
    const QString right =
        m_right->currentIndex() == 0 ? UserStore::AdministratorRight : UserStore::OrdinaryRight;
    if (UserStore::addUser(m_byUser, name, right, m_password->text()))
        accept();
}

CModifyUserDlg::CModifyUserDlg(const QString &byUser, const QString &userName, QWidget *parent)
    : QDialog(parent), m_byUser(byUser), m_userName(userName),
      m_storedPassword(storedPasswordOf(userName, this, false)),
      m_oldPassword(passwordEdit(this, "1049")), m_newPassword(passwordEdit(this, "1050")),
      m_confirmation(passwordEdit(this, "1051"))
{
    setWindowTitle(QStringLiteral("修改用户信息"));
    auto *name = numbered(new QLineEdit(userName, this), "1048");
    name->setReadOnly(true);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("用户名："), name);
    form->addRow(QStringLiteral("旧密码："), m_oldPassword);
    form->addRow(QStringLiteral("新密码："), m_newPassword);
    form->addRow(QStringLiteral("确认新密码："), m_confirmation);
    form->addRow(actionButtons(this, QStringLiteral("修改(&M)"),
                               [](QDialog *d) { static_cast<CModifyUserDlg *>(d)->change(); }));
    m_oldPassword->setFocus();
}

void CModifyUserDlg::change()
{
    // The old password is checked against the value read when the window was built, not against a
    // fresh read of the store.
    if (!Passwords::matches(m_storedPassword, m_oldPassword->text())) {
        MessageBoxes::warn(this, QStringLiteral("旧密码错误!"), QStringLiteral("密码错误"));
        return;
    }
    if (m_newPassword->text() != m_confirmation->text()) {
        MessageBoxes::warn(this, QStringLiteral("两次输入的新密码不同!"),
                           QStringLiteral("密码错误"));
        return;
    }
    if (!UserStore::changePassword(m_byUser, m_userName, m_newPassword->text()))
        return;
    // The window is accepted before the success message, so the message appears after the form has
    // closed.
    accept();
    MessageBoxes::ask(this, {QStringLiteral("用户信息修改成功!"), QStringLiteral("修改成功"),
                             QMessageBox::Information});
}

CDeleteUserDlg::CDeleteUserDlg(const QString &userName, QWidget *parent)
    : QDialog(parent), m_storedPassword(storedPasswordOf(userName, this, true)),
      m_password(passwordEdit(this, "1048"))
{
    setWindowTitle(QStringLiteral("删除用户：%1").arg(userName));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("请输入该用户的密码："), m_password);
    form->addRow(actionButtons(this, QStringLiteral("确定(&O)"),
                               [](QDialog *d) { static_cast<CDeleteUserDlg *>(d)->confirm(); }));
}

void CDeleteUserDlg::confirm()
{
    // Only the password is checked here. CUsersPage deletes the user after an accepted result.
    if (!Passwords::matches(m_storedPassword, m_password->text())) {
        MessageBoxes::warn(this, QStringLiteral("密码错误!"), QStringLiteral("密码错误"));
        return;
    }
    accept();
}
