#pragma once

#include "core/drawing/PrintTexts.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

class SettingsStore;

// Reads printed output back with poppler's tools.
namespace Pdf
{

struct Word {
    QString text;
    QRectF box; // points, from the page's top-left corner
};

struct Page {
    QSizeF size; // points
    QList<Word> words;

    // The first word that is exactly the text; an empty box when there is none.
    Word find(const QString &text) const;
    bool contains(const QString &text) const;
};

QList<Page> pages(const QString &pdfPath);
// Prints one receipt into a PDF file through the same drawing and paper as the printer.
Page printReceiptToFile(const QString &pdfPath, const SettingsStore &settings,
                        const PrintTexts &texts, bool printDate = true);
// The page size as shown, the page's rotation applied.
QSizeF shownPageSize(const QString &pdfPath);
QStringList fonts(const QString &pdfPath);
int pageCount(const QString &pdfPath);
// One page (from 1) rendered at 100 dpi, in colour or in grey.
QImage pageImage(const QString &pdfPath, int page, bool colour);

// How many inked pixels of the first pages, rendered at 100 dpi, have no inked pixel within one
// pixel on the other page (the larger count of the two directions). Two renderings of the same
// receipt differ by a few pixels; a receipt with another name in it by hundreds.
int inkMismatch(const QString &pdfA, const QString &pdfB);

// The folder the PDF print queue writes to, and the files it has written so far.
QString queueFolder();
QStringList queueFiles();
// Waits until the queue has completely written the given number of files more than before;
// returns them in job order.
QStringList waitForQueueFiles(const QStringList &before, int count);

} // namespace Pdf
