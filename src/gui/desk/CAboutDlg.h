#pragma once

#include <QDialog>
#include <QTimer>

class QLabel;

// The about box: the program's name and version, the maker's contact number and web link, and
// the update check with its progress text.
class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    inline static const QString Progress = QStringLiteral("正在连接网络，检测新版本");

    explicit CAboutDlg(QWidget *parent = nullptr);

    void OnCheckUpdate();
    // One tick of the progress text, every 500 ms while a check runs.
    void OnTimer();

private:
    QLabel *m_progress;
    QTimer m_timer;
    int m_ticks = 0;
};
