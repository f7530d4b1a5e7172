/*
 * A login dialog with one line edit for the user name. Logging in stores the name in the shared
 * values, hides the dialog and runs the receipt book window modally; the dialog is accepted only
 * after that window closes.
 */
#include "CLoginDlg.h"

#include "app/SharedValues.h"
#include "receipts/CReceiptBookDlg.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CLoginDlg::CLoginDlg(QWidget *parent) : QDialog(parent), m_userName(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral(" 登录"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("登录(&L)"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("退出(&X)"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CLoginDlg::login);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_userName);
    layout->addWidget(buttons);
}

void CLoginDlg::setUserName(const QString &userName)
{
    m_userName->setText(userName);
}

void CLoginDlg::login()
{
    shared().userName = m_userName->text();
    hide();
    CReceiptBookDlg mainWindow;
    mainWindow.exec();
    // accept comes after exec returns, so the dialog's own exec ends only once the main window has
    // been closed.
    accept();
}
