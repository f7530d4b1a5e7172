#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <atomic>

class QThread;

// Asks the update server for the newest version on a worker thread. A newer version than this
// one starts the updater beside the executable and ends the program; otherwise a message says
// why not. Only the GUI thread shows windows: the worker reports by a signal.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int ProgramVersion = 246;
    // A version file longer than this is no version file.
    static constexpr qint64 LargestVersionFile = 64 * 1024;

    struct Settings {
        QUrl versionFile; // the server's "/ZV_update/version.txt"
        QString updater;  // a file name beside the executable, or a whole path
        // From the user's configuration, with the program's defaults.
        static Settings stored();
    };

    // Set when a check has ended without starting the updater.
    static std::atomic<bool> done;

    // The leading whole number of the first line; 0 when there is none.
    static int versionOf(const QByteArray &file);

    // Starts a check that lives until it has reported, whatever window started it, or until
    // the program ends.
    static void start(const Settings &settings);
    ~UpdateCheck() override;

signals:
    void versionRead(int version, bool reached);

private:
    explicit UpdateCheck(const Settings &settings);
    void report(int version, bool reached);

    Settings m_settings;
    QThread *m_worker;
};
