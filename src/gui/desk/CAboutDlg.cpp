/*
 * Builds the about dialog and runs its update-check progress display. The constructor lays out a
 * grid of icon, texts, a read-only contact field, a link, a hidden progress label and the two
 * buttons. It also resets the shared UpdateCheck::done flag and wires the timer. The update button
 * shows the label, restarts the tick count and timer, then starts the check. Each tick polls the
 * shared flag and either advances the dots or hides the label and stops the timer, so the label
 * stays until the check sets the flag.
 */
#include "CAboutDlg.h"

#include "UpdateCheck.h"
#include "gui/controls/CHoverButton.h"
#include "gui/controls/CLinkStatic.h"
#include "gui/controls/Controls.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace
{

const QString ContactNumber = QStringLiteral("800012345");
const QString WebSite = QStringLiteral("https://zhelvo.example.org/");
constexpr int TickMs = 500;

// The dots cycle with the tick count. Ticks 1, 2 and 3 give one, two and three dots, and 4 starts
// again at one, so at 500 ms a tick the text runs through its three forms every 1.5 s.
QString dots(int ticks)
{
    switch (ticks % 3) {
    case 1:
        return QStringLiteral(" ·");
    case 2:
        return QStringLiteral(" · ·");
    default:
        return QStringLiteral(" · · ·");
    }
}

} // namespace

CAboutDlg::CAboutDlg(QWidget *parent)
    : QDialog(parent), m_progress(numbered(new QLabel(Progress + dots(0), this), "1044"))
{
    setWindowTitle(QStringLiteral("关于 收款收据"));
    fillBackground(this, Qt::white);
    auto *icon = new QLabel(this);
    icon->setPixmap(QApplication::windowIcon().pixmap(48, 48));
    auto *contact = numbered(new QLineEdit(ContactNumber, this), "1051");
    contact->setReadOnly(true);
    auto *link = numbered(new CLinkStatic(WebSite, this), "1062");
    link->setTooltipText(QStringLiteral("欢迎访问 Zhelvo 网站"));
    link->setAddress(WebSite);
    link->setUnderlineMode(CLinkStatic::Always);
    auto *ok = numbered(new CHoverButton(QStringLiteral("确定(&O)"), this), "1");
    auto *update = numbered(new CHoverButton(QStringLiteral("在线升级(&U)"), this), "1055");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(update, &QPushButton::clicked, this, &CAboutDlg::OnCheckUpdate);

    m_progress->setAlignment(Qt::AlignCenter);
    m_progress->setFrameShape(QFrame::Box);
    m_progress->setEnabled(false);
    setColour(m_progress, QPalette::WindowText, QColor(0, 0, 255));
    m_progress->hide();

    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(new QLabel(QStringLiteral("Zhelvo V2.4.6  正式版"), this), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("收款收据：小型办公室的收据打印与收款记账"), this), 1,
                    1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("版权所有 © Zhelvo"), this), 2, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("QQ："), this), 3, 1);
    grid->addWidget(contact, 3, 2);
    grid->addWidget(new QLabel(QStringLiteral("网址："), this), 4, 1);
    grid->addWidget(link, 4, 2);
    grid->addWidget(m_progress, 5, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(update);
    buttons->addWidget(ok);
    grid->addLayout(buttons, 6, 0, 1, 3);

    // Cleared before any check starts, so a flag left set by an earlier check cannot make the
    // first tick hide the label at once.
    UpdateCheck::done = false;
    m_timer.setInterval(TickMs);
    connect(&m_timer, &QTimer::timeout, this, &CAboutDlg::OnTimer);
    contact->setFocus();
    contact->selectAll();
}

void CAboutDlg::OnCheckUpdate()
{
    m_progress->setText(Progress + dots(0));
    m_progress->show();
    // Paints the label at once instead of waiting for the next pass of the event loop.
    m_progress->repaint();
    m_ticks = 0;
    m_timer.start();
    UpdateCheck::start(UpdateCheck::Settings::stored());
}

void CAboutDlg::OnTimer()
{
    ++m_ticks;
    // Checked only here, on a tick, so the label can stay up to one interval after the check
    // finishes.
    if (UpdateCheck::done) {
        m_progress->hide();
        m_timer.stop();
        return;
    }
    m_progress->setText(Progress + dots(m_ticks));
}
