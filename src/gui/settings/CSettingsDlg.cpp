#include "CSettingsDlg.h"

#include "CAutoBackupPage.h"
#include "CItemsPage.h"
#include "core/users/Session.h"
#include "gui/controls/Controls.h"
#include "gui/print/CTemplatePage.h"
#include "gui/users/CUsersPage.h"

#include <QPushButton>
#include <QVBoxLayout>

CPageTabCtrl::CPageTabCtrl(QWidget *parent) : QTabWidget(parent) {}

bool CPageTabCtrl::AddPage(const QString &title, QWidget *page)
{
    if (m_pages.size() >= MaxPages)
        return false;
    m_pages.append({title, page});
    return true;
}

void CPageTabCtrl::CreatePages()
{
    for (const auto &[title, page] : m_pages)
        addTab(page, title);
    setCurrentIndex(0);
}

CSettingsDlg::CSettingsDlg(const Session &session, SettingsStore &settings, QWidget *parent)
    : QDialog(parent), m_tabs(numbered(new CPageTabCtrl(this), "1040"))
{
    setWindowTitle(QStringLiteral("设置"));
    // The size of the program's dialog font, in the face every other window uses: the
    // substitute of a Windows serif face would set these pages apart.
    QFont dialogFont = font();
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    m_tabs->AddPage(QStringLiteral("设置模板"), new CTemplatePage(settings));
    m_tabs->AddPage(QStringLiteral("设置名目"), new CItemsPage(settings));
    m_tabs->AddPage(QStringLiteral("设置用户"), new CUsersPage(session));
    if (!session.isOrdinaryUser())
        m_tabs->AddPage(QStringLiteral("自动备份"), new CAutoBackupPage(session.userName));
    m_tabs->CreatePages();
    m_tabs->currentWidget()->setFocus();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    // The window has no buttons of its own: Enter in a field presses none of the pages' buttons.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
}
