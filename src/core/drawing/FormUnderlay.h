#pragma once

#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <memory>

class FormPicture;
class QPainter;

// A form picture as the preview draws it under the values: reduced once to a resolution a
// screen shows, lightened so the values stand out, and turned and placed by its marks. Only the
// preview draws it; prints and PDFs never do.
class FormUnderlay
{
public:
    // The folder's form picture fitted to the paper (millimetres), or nothing with the reason
    // for the clerk in problem when the picture is missing, unreadable or its marks do not fit.
    static std::unique_ptr<FormUnderlay> load(const FormPicture &picture, const QString &folder,
                                              const QSizeF &paperMm, QString *problem);

    // Draws the picture with the painter's origin at the printable area's top-left corner.
    void draw(QPainter &painter, int dotsPerInch) const;

private:
    FormUnderlay(const QImage &shown, const QTransform &shownToPaperMm);

    QImage m_shown;
    QTransform m_shownToPaperMm;
};
