/*
 * A modal progress dialog that appears only after a delay, is redrawn at most every 40 ms and
 * scales its progress to 1000 steps. The delay comes from a replaceable function when one is set,
 * and is otherwise 500 ms. advance returns true as long as the user has not cancelled.
 */
#include "ProgressWindow.h"

#include "data/Replaceable.h"

#include <QCoreApplication>

namespace
{

using ShowDelay = Replaceable<struct ShowDelayTag, int()>;

constexpr int DefaultDelayMs = 500;
constexpr int UpdateEveryMs = 40; // the dialog is redrawn this often, not at every step
constexpr int Steps = 1000;

int showDelay()
{
    return ShowDelay::current() ? ShowDelay::current()() : DefaultDelayMs;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget *parent, const QString &label)
    : m_dialog(label, QStringLiteral("取消"), 0, Steps, parent)
{
    m_dialog.setWindowTitle(QStringLiteral("请稍候"));
    m_dialog.setWindowModality(Qt::WindowModal);
    // Neither auto-close nor auto-reset is on, so reaching the maximum leaves the dialog open for
    // its owner to close.
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setMinimumDuration(showDelay());
    m_dialog.setValue(0);
    m_sinceShown.start();
    m_sinceStart.start();
}

ProgressWindow::Delay ProgressWindow::setDelay(Delay delay)
{
    return ShowDelay::replace(std::move(delay));
}

bool ProgressWindow::advance(qint64 done, qint64 total)
{
    // A call within 40 ms of the last redraw is skipped unless the work is finished, so the final
    // step is always drawn.
    if (m_sinceShown.elapsed() < UpdateEveryMs && done < total)
        return !m_dialog.wasCanceled();
    m_sinceShown.restart();
    if (total <= 0) {
        // A busy bar when the end is not known; it shows when the work has taken long.
        m_dialog.setRange(0, 0);
        if (!m_dialog.isVisible() && m_sinceStart.elapsed() >= m_dialog.minimumDuration())
            m_dialog.show();
        // Alternating between 0 and 1 changes the value at each redraw while the range is 0 to 0.
        m_dialog.setValue(int(done % 2));
        QCoreApplication::processEvents();
    } else {
        m_dialog.setRange(0, Steps);
        // qMin caps any overshoot; done 3 of total 7 gives 3000 / 7 = 428 of 1000.
        m_dialog.setValue(int(qMin(done, total) * Steps / total));
    }
    return !m_dialog.wasCanceled();
}
