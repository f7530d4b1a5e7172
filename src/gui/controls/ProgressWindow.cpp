#include "ProgressWindow.h"

#include "core/base/Replaceable.h"

#include <QCoreApplication>

#include <limits>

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
    : m_dialog(label, QStringLiteral("取消"), 0, Steps, parent), m_delayMs(showDelay())
{
    m_dialog.setWindowTitle(QStringLiteral("请稍候"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    // The dialog never shows itself (its own timer would show it over a message the work
    // gives): it shows from advance() only, once the work has taken long enough. The timer the
    // dialog starts when it is made keeps running (a new duration does not restart it while the
    // bar has not begun); a reset stops it.
    m_dialog.setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog.reset();
    m_sinceStart.start();
}

ProgressWindow::Delay ProgressWindow::setDelay(Delay delay)
{
    return ShowDelay::replace(std::move(delay));
}

bool ProgressWindow::advance(qint64 done, qint64 total)
{
    // The first step is always shown; later ones at most every so often.
    if (m_sinceShown.isValid() && m_sinceShown.elapsed() < UpdateEveryMs && done < total)
        return !m_dialog.wasCanceled();
    m_sinceShown.start();
    if (total <= 0) {
        m_dialog.setRange(0, 0); // a busy bar when the end is not known
        m_dialog.setValue(int(done % 2));
    } else {
        m_dialog.setRange(0, Steps);
        m_dialog.setValue(int(qMin(done, total) * Steps / total));
    }
    if (!m_dialog.isVisible() && m_sinceStart.elapsed() >= m_delayMs)
        m_dialog.show();
    // The windows keep painting; while the dialog is not shown yet, no click or key reaches them
    // (once shown, the dialog keeps them from its window).
    QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    return !m_dialog.wasCanceled();
}

void ProgressWindow::finish()
{
    m_cancelled = m_dialog.wasCanceled();
    m_dialog.hide();
}
