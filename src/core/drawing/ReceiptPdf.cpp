/*
 * Writes receipts or the calibration page into a PDF at 1200 dpi with zero page margins. Each page
 * is drawn by the same code the printer uses. `PdfDocument` holds the save file, the writer and
 * the painter. They must be used in the order `open`, draw, `newPage`, draw, …, `finish`. Only
 * `finish` commits the file; any earlier return discards it.
 */
#include "ReceiptPdf.h"

#include "CalibrationPage.h"
#include "PaperFormats.h"
#include "ReceiptPrinter.h"
#include "core/settings/SettingsStore.h"

#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>

namespace
{

// Used both as the writer's resolution and as the `dotsPerInch` given to `drawingFor`, so the
// device-to-screen ratios match the page's pixels.
constexpr int Resolution = 1200;

// A PDF being written page after page into a temporary file that takes the path's place when
// it is finished.
class PdfDocument
{
public:
    // The writer writes into the save file, so nothing reaches the path until `commit`.
    bool open(const QString &path, const QString &title, const StoredSettings &s)
    {
        m_file.setFileName(path);
        if (!m_file.open(QIODevice::WriteOnly))
            return false;
        m_writer = std::make_unique<QPdfWriter>(&m_file);
        m_writer->setTitle(title);
        m_writer->setCreator(QStringLiteral("Zhelvo"));
        m_writer->setResolution(Resolution);
        // A paper index without a size of its own gives an A4 page.
        const QSizeF size = PaperFormats::pageSizeMm(s.paper, s.paperWidthMm, s.paperHeightMm)
                                .value_or(QPageSize::size(QPageSize::A4, QPageSize::Millimeter));
        // Zero margins make the whole sheet the painter's area, so `page()` starts at 0, 0.
        m_writer->setPageLayout(
            QPageLayout(QPageSize(size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        // If the painter cannot begin, `open` fails and the caller returns without committing.
        return m_painter.begin(m_writer.get());
    }

    QPainter &painter() { return m_painter; }
    // The page size in device pixels at 1200 dpi.
    QRect page() const { return QRect(0, 0, m_writer->width(), m_writer->height()); }
    bool newPage() { return m_writer->newPage(); }

    bool finish()
    {
        // The painter is ended first so the writer has flushed the PDF before the file's error
        // state is checked and the file is committed.
        return m_painter.end() && m_file.error() == QFileDevice::NoError && m_file.commit();
    }

private:
    QSaveFile m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};

// Large, red and see-through over the middle of the page; level, so that the page's text still
// reads it as one word.
void drawVoidStamp(QPainter &painter, const QRect &page)
{
    painter.save();
    QFont font(QStringLiteral("黑体"));
    // The text height is a quarter of the page height in pixels.
    font.setPixelSize(page.height() / 4);
    painter.setFont(font);
    painter.setPen(QColor(220, 0, 0));
    // At 0.45 opacity the receipt beneath stays readable through the stamp.
    painter.setOpacity(0.45);
    painter.drawText(page, Qt::AlignCenter, ReceiptPdf::VoidStamp);
    painter.restore();
}

} // namespace

namespace ReceiptPdf
{

bool writeReceipts(const QString &path, const SettingsStore &settings, const QString &title,
                   int count, const PageSource &pageAt, bool printDate, WorkProgress &progress)
{
    PdfDocument document;
    if (!document.open(path, title, settings.values()))
        return false;
    // One drawing, set up once with empty texts, is reused for every page; only its texts change.
    ReceiptDrawing drawing =
        ReceiptPrinter::drawingFor(settings, PrintTexts(), printDate, Resolution);
    for (int index = 0; index < count; ++index) {
        // Progress is checked before each page. The writer already holds the first page, so a new
        // page is started only from the second receipt on.
        if (!progress.advance(index, count) || (index > 0 && !document.newPage()))
            return false; // the unfinished file is dropped
        // Each page is asked for only when it is about to be drawn.
        const Page page = pageAt(index);
        drawing.setTexts(page.texts);
        drawing.DrawReceipt(document.painter(), document.page());
        if (page.voided)
            drawVoidStamp(document.painter(), document.page());
    }
    return document.finish();
}

bool writeCalibrationPage(const QString &path, const SettingsStore &settings)
{
    PdfDocument document;
    if (!document.open(path, CalibrationPage::Title, settings.values()))
        return false;
    // The calibration page is drawn on the whole page at the same resolution as receipts.
    CalibrationPage::draw(document.painter(), settings, Resolution, document.page());
    return document.finish();
}

} // namespace ReceiptPdf
