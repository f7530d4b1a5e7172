/*
 * Builds the login window and checks the chosen name and typed password against the user store. On
 * the first show it reads the users, creating the default administrator when there are none, and
 * selects the remembered or first name. It also empties the password and clears the direct-login
 * box. A successful login saves the name, records this machine's direct-login choice, fills the
 * session and accepts the window; every failure leaves the window open.
 */
#include "CLoginDlg.h"

#include "core/base/TypedText.h"
#include "core/settings/StoredSettings.h"
#include "core/users/DirectLogin.h"
#include "core/users/Session.h"
#include "core/users/UserStore.h"
#include "gui/controls/Banner.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Controls.h"
#include "gui/controls/DisplayOrder.h"
#include "gui/controls/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace
{

const QColor Background(222, 241, 254);

} // namespace

CLoginDlg::CLoginDlg(Session &session, QWidget *parent)
    : QDialog(parent), m_session(session), m_users(numbered(new QComboBox(this), "1002")),
      m_password(numbered(new QLineEdit(this), "1007")),
      m_directLogin(numbered(new QCheckBox(QStringLiteral("下次直接登录"), this), "1039"))
{
    setWindowTitle(QStringLiteral(" 登录"));
    fillBackground(this, Background);
    m_password->setEchoMode(QLineEdit::Password);

    auto *loginButton = numbered(new CHoverButton(QStringLiteral("登录(&L)"), this), "1");
    loginButton->setDefault(true);
    auto *quit = numbered(new CHoverButton(QStringLiteral("退出(&X)"), this), "2");
    connect(loginButton, &QPushButton::clicked, this, &CLoginDlg::login);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    auto *hint = numbered(new QLabel(QStringLiteral("[用户名“admin”初始密码为空]"), this), "1060");
    setColour(hint, QPalette::WindowText, QColor(0, 0, 255));
    auto *separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new Banner(this), 0, 0, 1, 3, Qt::AlignHCenter);
    layout->addWidget(separator, 1, 0, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("用户名："), this), 2, 0);
    layout->addWidget(m_users, 2, 1, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("密  码："), this), 3, 0);
    layout->addWidget(m_password, 3, 1, 1, 2);
    layout->addWidget(m_directLogin, 4, 1);
    layout->addWidget(hint, 4, 2);
    layout->addWidget(loginButton, 5, 1);
    layout->addWidget(quit, 5, 2);
}

void CLoginDlg::setUserName(const QString &userName)
{
    // This only takes effect if it is called before the first show, because prepareOpening reads
    // the name once.
    m_userName = userName;
}

void CLoginDlg::showEvent(QShowEvent *event)
{
    // The list and fields are reset only on the first show, so hiding and showing the window again
    // keeps what was typed.
    if (!m_opened) {
        m_opened = true;
        prepareOpening();
    }
    QDialog::showEvent(event);
}

void CLoginDlg::prepareOpening()
{
    fillUserList();
    // With no remembered name the first name in display order is shown.
    if (m_userName.isEmpty() && m_users->count() > 0)
        m_userName = m_users->itemText(0);
    m_password->setFocus();
    showUserName();
    m_password->clear();
    m_directLogin->setChecked(false);
}

void CLoginDlg::fillUserList()
{
    m_users->clear();
    // An empty store gets the default administrator; if that fails the list stays empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QList<UserStore::User>> users = UserStore::users();
        if (!users)
            return;
        if (!users->isEmpty()) {
            QStringList names;
            for (const UserStore::User &user : *users)
                names << user.name;
            sortForDisplay(names);
            m_users->addItems(names);
            return;
        }
        // Only the first pass tries to create the administrator. The second pass rereads the store
        // and either lists the new user or returns with the list empty.
        if (attempt == 0 && UserStore::createDefaultAdministrator())
            m_userName = UserStore::DefaultAdministrator;
    }
}

void CLoginDlg::showUserName()
{
    for (int i = 0; i < m_users->count(); ++i) {
        // This is a prefix match that ignores case: a remembered "ad" selects the first name in
        // display order that starts with "ad", such as "Admin".
        if (m_users->itemText(i).startsWith(m_userName, Qt::CaseInsensitive)) {
            m_users->setCurrentIndex(i);
            return;
        }
    }
    // When no name matches, the box shows no selection rather than a wrong user.
    m_users->setCurrentIndex(-1);
}

void CLoginDlg::login()
{
    const QString name = TypedText::clean(m_users->currentText());
    if (name.isEmpty()) {
        MessageBoxes::warn(this, QStringLiteral("用户名不能为空!"), QStringLiteral("错误"));
        return;
    }
    const UserStore::Login result = UserStore::logIn(name, m_password->text());
    switch (result.result) {
    // A store that cannot be opened ends the attempt with no message here and leaves the window
    // open.
    case UserStore::LoginResult::CannotOpen:
        return;
    case UserStore::LoginResult::NoSuchUser:
        MessageBoxes::warn(this, name + QStringLiteral("  此用户名不存在!可能已被删除"),
                           QStringLiteral("用户名错误"));
        return;
    case UserStore::LoginResult::WrongPassword:
        MessageBoxes::warn(this, QStringLiteral("请输入正确的密码!"), QStringLiteral("密码错误"));
        // A wrong password empties the field and puts the cursor back in it. A wrong name keeps
        // what was typed.
        m_password->clear();
        m_password->setFocus();
        return;
    case UserStore::LoginResult::LoggedIn:
        break;
    }
    // The name is shown at the next start on every machine; direct login is this machine's.
    SettingsWriter::saveLoginChoice(name, QStringLiteral("0"));
    DirectLogin::remember(DataSource::current(), name, m_directLogin->isChecked());
    // The session is filled before accept, so whoever reads the dialog's result finds the user and
    // right already set.
    m_session.userName = name;
    m_session.userRight = result.right;
    accept();
}
