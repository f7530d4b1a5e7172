/*
 * Edits the four print fonts in a working copy and writes them through SettingsStore. The
 * constructor copies each role's description from the stored fonts. Each font button opens a
 * chooser for its role and changes only the copy. Save writes the copy over the stored fonts.
 * Restoring defaults writes the default fonts at once and reloads the copy from what was stored.
 */
#include "CFontSetDlg.h"

#include "core/drawing/ReceiptPrinter.h"
#include "core/settings/SettingsStore.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/Choosers.h"
#include "gui/controls/Controls.h"
#include "gui/controls/MessageBoxes.h"

#include <QDir>
#include <QGridLayout>
#include <QPushButton>

namespace
{

// Names the font file in the program folder that could not be written, with native separators.
void warnNotWritten(QWidget *parent, const QString &folder)
{
    MessageBoxes::warn(
        parent, QStringLiteral("无法写入字体文件：\n%1")
                    .arg(QDir::toNativeSeparators(QDir(folder).filePath(PrintFonts::FileName))));
}

} // namespace

CFontSetDlg::CFontSetDlg(SettingsStore &settings, QWidget *parent)
    : QDialog(parent), m_settings(settings)
{
    setWindowTitle(QStringLiteral("设置打印字体"));
    for (int role = 0; role < PrintFonts::RoleCount; ++role)
        m_working[role] = m_settings.fonts().description(PrintFonts::Role(role));

    auto *layout = new QGridLayout(this);
    const struct {
        const char *id;
        QString text;
        PrintFonts::Role role;
    } fontButtons[] = {
        {"1080", QStringLiteral("正文字体"), PrintFonts::Body},
        {"1079", QStringLiteral("收据标题字体"), PrintFonts::Title},
        {"1082", QStringLiteral("表格名目字体"), PrintFonts::Caption},
        {"1081", QStringLiteral("备注字体"), PrintFonts::Remark},
    };
    int index = 0;
    for (const auto &entry : fontButtons) {
        auto *button = numbered(new CHoverButton(entry.text, this), entry.id);
        const PrintFonts::Role role = entry.role;
        connect(button, &QPushButton::clicked, this,
                [this, role, button] { chooseFont(role, button); });
        // Two buttons per row: indexes 0 to 3 land at (0,0), (0,1), (1,0) and (1,1).
        layout->addWidget(button, index / 2, index % 2);
        ++index;
    }
    auto *restore = numbered(new CHoverButton(QStringLiteral("恢复默认字体"), this), "1084");
    auto *saveButton = numbered(new CHoverButton(QStringLiteral("保存(&S)"), this), "1");
    auto *quit = numbered(new CHoverButton(QStringLiteral("退出(&X)"), this), "1083");
    connect(restore, &QPushButton::clicked, this, &CFontSetDlg::RestoreDefaultFonts);
    connect(saveButton, &QPushButton::clicked, this, &CFontSetDlg::save);
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(restore, 2, 0, 1, 2);
    layout->addWidget(saveButton, 3, 0);
    layout->addWidget(quit, 3, 1);
}

void CFontSetDlg::chooseFont(PrintFonts::Role role, QPushButton *button)
{
    // The button stays disabled while its chooser is open, so it cannot open a second chooser.
    button->setEnabled(false);
    // The screen's vertical dots per inch convert the working description into a chooser font, and
    // convert the chosen font back.
    const int dotsPerInch = ReceiptPrinter::screenDotsPerInch().height();
    // A cancelled chooser gives no font and leaves the working description as it was.
    if (const auto font = Choosers::chooseFont(this, m_working[role].chooserFont(dotsPerInch)))
        m_working[role] = m_working[role].withChosenFont(*font, dotsPerInch);
    button->setEnabled(true);
}

void CFontSetDlg::save()
{
    PrintFonts fonts = m_settings.fonts();
    for (int role = 0; role < PrintFonts::RoleCount; ++role)
        fonts.setDescription(PrintFonts::Role(role), m_working[role]);
    // After a failed write the working copy stays as edited, so saving can be tried again.
    if (!m_settings.setFonts(fonts)) {
        warnNotWritten(this, m_settings.programFolder());
        return;
    }
    MessageBoxes::ask(
        this, {QStringLiteral("保存成功！"), QStringLiteral("提示"), QMessageBox::Information});
}

void CFontSetDlg::RestoreDefaultFonts()
{
    if (MessageBoxes::ask(
            this, {QStringLiteral("此操作会将现有字体恢复到软件默认的字体，是否继续？"),
                   QStringLiteral("确认"), QMessageBox::Question,
                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No}) != QMessageBox::Yes)
        return;
    // The defaults are written before the working copy changes, so a failed write leaves the
    // dialog's choices as they were.
    if (!m_settings.setFonts(PrintFonts())) {
        warnNotWritten(this, m_settings.programFolder());
        return;
    }
    // Reloads from the settings, so the working copy matches what was written.
    for (int role = 0; role < PrintFonts::RoleCount; ++role)
        m_working[role] = m_settings.fonts().description(PrintFonts::Role(role));
    MessageBoxes::ask(
        this, {QStringLiteral("恢复成功！"), QStringLiteral("成功"), QMessageBox::Information});
}
