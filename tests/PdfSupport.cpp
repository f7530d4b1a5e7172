/*
 * Test helpers that print a receipt into a PDF and read printed output back through poppler's
 * command-line tools: pdftotext for word boxes, pdfinfo for size, rotation and page count,
 * pdffonts for font names and pdftoppm for page images. Each tool runs as a child process, and its
 * standard output or its output file is parsed. Two printouts are compared by counting pixels that
 * have ink on one page and no ink nearby on the other. The print queue's folder is polled for
 * newly written files.
 */
#include "PdfSupport.h"

#include "core/drawing/ReceiptPrinter.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <algorithm>
#include <limits>

#include <pwd.h>
#include <unistd.h>

namespace
{

QString run(const QString &program, const QStringList &arguments)
{
    // Waits at most 30 s; a tool that does not start or does not finish gives whatever it wrote so
    // far, which may be empty.
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

int jobNumber(const QString &file)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("job_(\\d+)\\.pdf$")).match(file);
    // "job_12.pdf" gives 12; a name without a job number gives -1, which sorts before every
    // numbered file.
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

namespace Pdf
{

Page printReceiptToFile(const QString &pdfPath, const SettingsStore &settings,
                        const PrintTexts &texts, bool printDate)
{
    {
        // The printer exists only inside this block, so it is gone before pdftotext reads the
        // file.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        ReceiptPrinter::PreparePrinterPaper(printer, settings.values());
        ReceiptPrinter::renderReceipt(printer, settings, texts, printDate);
    }
    // A PDF without pages gives an empty Page.
    return pages(pdfPath).value(0);
}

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
        // A word that contains the text matches; text that spans two words does not.
        if (word.text.contains(text))
            return true;
    }
    return false;
}

QList<Page> pages(const QString &pdfPath)
{
    // pdftotext -bbox writes HTML to standard output ("-"), with a page element for each page and
    // a word element with its box for each word.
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
            // readElementText takes the word's text; a word that comes before any page element is
            // skipped.
            result.last().words.append({xml.readElementText(), QRectF(topLeft, bottomRight)});
        }
    }
    return result;
}

QSizeF shownPageSize(const QString &pdfPath)
{
    const QString info = run(QStringLiteral("pdfinfo"), {pdfPath});
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+)")).match(info);
    const QRegularExpressionMatch rotation =
        QRegularExpression(QStringLiteral("Page rot:\\s+(\\d+)")).match(info);
    const QSizeF media(size.captured(1).toDouble(), size.captured(2).toDouble());
    // A rotation of 90 or 270 swaps width and height, while 0 and 180 keep them; a line missing
    // from pdfinfo's output gives 0.
    return rotation.captured(1).toInt() % 180 == 90 ? media.transposed() : media;
}

QImage pageImage(const QString &pdfPath, int page, bool colour)
{
    // The folder and the image file are deleted when this returns, after QImage has loaded the
    // file.
    const QTemporaryDir folder;
    const QString base = folder.filePath(QStringLiteral("page"));
    const QString number = QString::number(page);
    // The page is rendered at 100 dpi; -singlefile names the file base plus its extension with no
    // page number, and -f and -l select the one page.
    QStringList arguments = {"-r", "100", "-singlefile", "-f", number, "-l", number};
    if (!colour)
        arguments << "-gray";
    QProcess::execute(QStringLiteral("pdftoppm"), arguments << pdfPath << base);
    // Grey output is written as .pgm and colour as .ppm; a failed render leaves no file and gives
    // a null image.
    return QImage(base + (colour ? QStringLiteral(".ppm") : QStringLiteral(".pgm")));
}

namespace
{

QImage renderedPage(const QString &pdfPath)
{
    return pageImage(pdfPath, 1, false);
}

int inkWithoutNeighbour(const QImage &a, const QImage &b)
{
    // A pixel counts as ink when its grey value is below 128; a point outside the image never
    // does.
    const auto inked = [](const QImage &image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
               qGray(image.pixel(x, y)) < 128;
    };
    int alone = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            // An inked pixel of a counts as matched when b has any ink in the 3 by 3 square around
            // the same place; the loops stop at the first one found.
            for (int dy = -1; dy <= 1 && !near; ++dy) {
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = inked(b, x + dx, y + dy);
            }
            alone += near ? 0 : 1;
        }
    }
    return alone;
}

} // namespace

int inkMismatch(const QString &pdfA, const QString &pdfB)
{
    const QImage a = renderedPage(pdfA);
    const QImage b = renderedPage(pdfB);
    // A page that could not be rendered gives the largest int, so any threshold a test sets is
    // exceeded.
    if (a.isNull() || b.isNull())
        return std::numeric_limits<int>::max();
    // Taking the larger of the two directions catches ink that is missing from either page.
    return std::max(inkWithoutNeighbour(a, b), inkWithoutNeighbour(b, a));
}

QStringList fonts(const QString &pdfPath)
{
    QStringList names;
    const QStringList lines = run(QStringLiteral("pdffonts"), {pdfPath}).split('\n');
    // The first two lines of pdffonts output are the column heads and the rule under them; the
    // first field of each other line is the font name.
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
    // Gives 0 when pdfinfo cannot read the file, which waitForQueueFiles takes to mean the file is
    // not yet complete.
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString queueFolder()
{
    const passwd *user = getpwuid(getuid());
    // The home folder comes from the password database; when the lookup fails, /root is used.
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
    // Polls every 200 ms for at most 60 s; when time runs out, the files found so far are
    // returned, which may be fewer than count.
    while (timer.elapsed() < 60000) {
        added.clear();
        for (const QString &file : queueFiles()) {
            if (!before.contains(file))
                added << file;
        }
        // A file shows up before the queue has finished writing it.
        const bool complete = std::all_of(added.begin(), added.end(),
                                          [](const QString &file) { return pageCount(file) > 0; });
        if (added.size() >= count && complete)
            break;
        QThread::msleep(200);
    }
    // Sorting by the number puts job_10 after job_9, where plain text order would put it first.
    std::sort(added.begin(), added.end(),
              [](const QString &a, const QString &b) { return jobNumber(a) < jobNumber(b); });
    return added;
}

} // namespace Pdf
