#include "PdfSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QXmlStreamReader>

#include <pwd.h>
#include <unistd.h>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int jobNumber(const QString &file)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("job_(\\d+)\\.pdf$")).match(file);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

namespace Pdf {

Word Page::find(const QString &text) const
{
    for (const Word &word : words) {
        if (word.text == text)
            return word;
    }
    return {};
}

bool Page::contains(const QString &text) const
{
    for (const Word &word : words) {
        if (word.text.contains(text))
            return true;
    }
    return false;
}

QList<Page> pages(const QString &pdfPath)
{
    QXmlStreamReader xml(run(QStringLiteral("pdftotext"), {"-bbox", pdfPath, "-"}));
    QList<Page> result;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("page")) {
            result.append({QSizeF(a.value("width").toDouble(), a.value("height").toDouble()), {}});
        } else if (xml.name() == QLatin1String("word") && !result.isEmpty()) {
            const QPointF topLeft(a.value("xMin").toDouble(), a.value("yMin").toDouble());
            const QPointF bottomRight(a.value("xMax").toDouble(), a.value("yMax").toDouble());
            result.last().words.append({xml.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    return result;
}

QStringList fonts(const QString &pdfPath)
{
    QStringList names;
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdfPath}).split('\n');
    for (const QString &line : lines.mid(2)) {
        if (!line.trimmed().isEmpty())
            names << line.section(' ', 0, 0, QString::SectionSkipEmpty);
    }
    return names;
}

int pageCount(const QString &pdfPath)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                              .match(run(QStringLiteral("pdfinfo"), {pdfPath}));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString queueFolder()
{
    const passwd *user = getpwuid(getuid());
    return QDir(QString::fromLocal8Bit(user ? user->pw_dir : "/root")).filePath("PDF");
}

QStringList queueFiles()
{
    QStringList files;
    for (const QString &name : QDir(queueFolder()).entryList({"*.pdf"}, QDir::Files))
        files << QDir(queueFolder()).filePath(name);
    return files;
}

QStringList waitForQueueFiles(const QStringList &before, int count)
{
    QElapsedTimer timer;
    timer.start();
    QStringList added;
    while (timer.elapsed() < 60000) {
        added.clear();
        for (const QString &file : queueFiles()) {
            if (!before.contains(file))
                added << file;
        }
        const bool idle = run(QStringLiteral("lpstat"), {"-o", "PDF"}).trimmed().isEmpty();
        if (added.size() >= count && idle)
            break;
        QThread::msleep(200);
    }
    std::sort(added.begin(), added.end(),
              [](const QString &a, const QString &b) { return jobNumber(a) < jobNumber(b); });
    return added;
}

} // namespace Pdf
