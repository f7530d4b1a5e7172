/*
 * Asks the update server for a newer version without blocking the GUI thread. start creates an
 * UpdateCheck owned by the application object. It moves a VersionFetcher onto its own thread and
 * starts that thread; the fetcher downloads the version file and emits found, which reaches report
 * on the GUI thread. report either hands over to the updater and ProgramExit::endRun, or sets done
 * and shows a message, and then deletes the check. The check's destructor stops the thread, and
 * that deletes the fetcher.
 */
#include "UpdateCheck.h"

#include "core/base/TextNumber.h"
#include "core/maintenance/ProgramExit.h"
#include "gui/controls/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSettings>
#include <QThread>

namespace
{

const QString DefaultServer = QStringLiteral("https://update.zhelvo.example.org");
const QString VersionPath = QStringLiteral("/ZV_update/version.txt");
const QString DefaultUpdater = QStringLiteral("ZhelvoUpdate");

// Fetches the version file on the worker thread and says what it found.
class VersionFetcher : public QObject
{
    Q_OBJECT
public:
    explicit VersionFetcher(QUrl file) : m_file(std::move(file)) {}

    void fetch()
    {
        // Made here, on the worker thread, with the fetcher as parent, so the manager and its
        // reply live on that thread.
        m_network = new QNetworkAccessManager(this);
        QNetworkRequest request(m_file);
        // Thirty seconds without data end the transfer with an error, which is reported as not
        // reached.
        request.setTransferTimeout(30000);
        QNetworkReply *reply = m_network->get(request);
        connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received) {
            // Stops a download once it passes LargestVersionFile. The finished handler then
            // reports it as reached with version 0, which report treats as no newer version.
            if (received > UpdateCheck::LargestVersionFile) {
                m_tooLarge = true;
                reply->abort();
            }
        });
        connect(reply, &QNetworkReply::finished, this, [this, reply] {
            reply->deleteLater();
            if (m_tooLarge)
                emit found(0, true);
            else if (reply->error() != QNetworkReply::NoError)
                emit found(0, false);
            else
                emit found(UpdateCheck::versionOf(reply->readAll()), true);
        });
    }

signals:
    void found(int version, bool reached);

private:
    QUrl m_file;
    QNetworkAccessManager *m_network = nullptr;
    bool m_tooLarge = false;
};

} // namespace

std::atomic<bool> UpdateCheck::done{false};

UpdateCheck::Settings UpdateCheck::Settings::stored()
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zhelvo"),
                       QStringLiteral("zhelvo"));
    const QString server =
        settings.value(QStringLiteral("Update/Server"), DefaultServer).toString();
    // The version file is the configured server address followed by VersionPath; the updater name
    // is used as stored.
    return {QUrl(server + VersionPath),
            settings.value(QStringLiteral("Update/Updater"), DefaultUpdater).toString()};
}

int UpdateCheck::versionOf(const QByteArray &file)
{
    if (file.size() > LargestVersionFile)
        return 0;
    // Only the first line counts: a first line of 247 gives 247, which is above ProgramVersion 246
    // and so starts the updater.
    const QByteArray firstLine = file.left(file.indexOf('\n'));
    return TextNumber::toInt(QString::fromLatin1(firstLine));
}

UpdateCheck::UpdateCheck(const Settings &settings)
    : QObject(QCoreApplication::instance()), m_settings(settings), m_worker(new QThread(this))
{
    auto *fetcher = new VersionFetcher(settings.versionFile);
    fetcher->moveToThread(m_worker);
    connect(m_worker, &QThread::started, fetcher, &VersionFetcher::fetch);
    connect(m_worker, &QThread::finished, fetcher, &QObject::deleteLater);
    // found crosses from the worker thread to this object on the GUI thread, so report runs there
    // as a queued call.
    connect(fetcher, &VersionFetcher::found, this, &UpdateCheck::report);
    m_worker->start();
}

// A program that ends while a check waits for the server stops the worker first.
UpdateCheck::~UpdateCheck()
{
    m_worker->quit();
    m_worker->wait();
}

void UpdateCheck::start(const Settings &settings)
{
    // The check keeps itself alive: its parent is the application object, and report deletes it.
    new UpdateCheck(settings);
}

void UpdateCheck::report(int version, bool reached)
{
    emit versionRead(version, reached);
    if (!reached) {
        done = true;
        MessageBoxes::ask(nullptr,
                          {QStringLiteral("网络连接不通"), QString(), QMessageBox::Warning});
    } else if (version > ProgramVersion) {
        const QString updater =
            QDir(QCoreApplication::applicationDirPath()).filePath(m_settings.updater);
        QProcess::startDetached(updater, {});
        ProgramExit::endRun(0);
    } else {
        done = true;
        MessageBoxes::ask(
            nullptr, {QStringLiteral("此版本为最新版本"), QString(), QMessageBox::Information});
    }
    // Deleting the check quits and waits for the worker thread, whose finished signal deletes the
    // fetcher.
    deleteLater();
}

#include "UpdateCheck.moc"
