#pragma once

#include "core/base/WorkProgress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

#include <functional>

// The progress of long work done in the window's own thread: a dialog with a cancel button,
// shown when the work takes longer than a moment. While it shows, the windows keep painting.
class ProgressWindow : public WorkProgress
{
public:
    ProgressWindow(QWidget *parent, const QString &label);

    bool advance(qint64 done, qint64 total) override;
    // Closes the dialog when the work is over, before anything is said about it.
    void finish();
    bool wasCancelled() const { return m_cancelled || m_dialog.wasCanceled(); }

    // How long work goes on before the dialog shows (none: the program's own half second);
    // returns the previous way. Tests show it at once.
    using Delay = std::function<int()>;
    static Delay setDelay(Delay delay);

private:
    QProgressDialog m_dialog;
    int m_delayMs; // how long the work goes on before the dialog shows
    bool m_cancelled = false;
    QElapsedTimer m_sinceShown; // since the dialog was last brought up to date
    QElapsedTimer m_sinceStart;
};
