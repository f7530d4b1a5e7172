#include "LedgerAudit.h"

#include "CNumberAuditDlg.h"
#include "COperationLogDlg.h"

#include "core/users/Session.h"
#include "gui/controls/MessageBoxes.h"

namespace
{

// The menu offers them to administrators only; the right is checked again here.
bool refusedToOrdinaryUser(QWidget *parent, const Session &session)
{
    if (!session.isOrdinaryUser())
        return false;
    MessageBoxes::warn(parent, QStringLiteral("只有管理员才能查看操作记录!"));
    return true;
}

} // namespace

namespace LedgerAudit
{

void OpenOperationLog(QWidget *parent, const Session &session)
{
    if (refusedToOrdinaryUser(parent, session))
        return;
    COperationLogDlg log(parent);
    log.exec();
}

void OpenNumberAudit(QWidget *parent, const Session &session)
{
    if (refusedToOrdinaryUser(parent, session))
        return;
    CNumberAuditDlg audit(parent);
    audit.exec();
}

} // namespace LedgerAudit
