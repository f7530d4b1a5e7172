/*
 * Loads the shared settings and titles the main window with the signed-in user's name and right.
 */
#include "CReceiptBookDlg.h"

#include "app/SharedValues.h"

CReceiptBookDlg::CReceiptBookDlg(QWidget *parent) : QDialog(parent)
{
    SharedValues &values = shared();
    values.settings.load();
    setWindowTitle(titleFor(values.userName, values.userRight));
}

QString CReceiptBookDlg::titleFor(const QString &userName, const QString &userRight)
{
    return QStringLiteral("ZhelvoV2.4.6 --- 用户名：%1（%2）").arg(userName, userRight);
}
