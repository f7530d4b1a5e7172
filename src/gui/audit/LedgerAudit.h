#pragma once

class QWidget;
struct Session;

// The data menu's windows on the operation log, for administrators only.
namespace LedgerAudit
{

void OpenOperationLog(QWidget *parent, const Session &session);
void OpenNumberAudit(QWidget *parent, const Session &session);

} // namespace LedgerAudit
