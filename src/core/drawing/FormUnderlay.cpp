/*
 * Prepares a scan or photo of the form as a pale background for the preview. load finds and reads
 * the picture, fits its marks to the paper with FormFit, shrinks it when it is finer than
 * ShownDotsPerInch and lightens it. It keeps one transform from the shown image to paper
 * millimetres. draw scales that transform by the painter's dots per millimetre, so one underlay
 * serves any resolution. Each refusal writes a message to *problem and returns null.
 */
#include "FormUnderlay.h"

#include "FormFit.h"
#include "PaperFormats.h"
#include "core/settings/FormPicture.h"

#include <QFileInfo>
#include <QPainter>

namespace
{

// Sharp up to twice the paper's size on a common screen, small enough to draw on every repaint.
constexpr double ShownDotsPerInch = 200;
// How much of its darkness a pixel of the picture keeps.
constexpr int KeptDarknessPercent = 40;

QImage lightened(const QImage &picture)
{
    // Transparent parts of a picture are paper.
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(0, 0, picture);
    for (int y = 0; y < image.height(); ++y) {
        // Format_RGB32 stores each pixel as one QRgb, so a scan line can be walked as an array of
        // them.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const auto lighter = [](int channel) {
                // Each channel keeps 40% of its distance from white: 0 becomes 153 and 200 becomes
                // 233.
                return 255 - (255 - channel) * KeptDarknessPercent / 100;
            };
            line[x] =
                qRgb(lighter(qRed(line[x])), lighter(qGreen(line[x])), lighter(qBlue(line[x])));
        }
    }
    return image;
}

} // namespace

std::unique_ptr<FormUnderlay> FormUnderlay::load(const FormPicture &picture, const QString &folder,
                                                 const QSizeF &paperMm, QString *problem)
{
    const QString path = picture.path(folder);
    if (!QFileInfo::exists(path)) {
        *problem = QStringLiteral("找不到表单底图“%1”，预览不显示底图。").arg(path);
        return nullptr;
    }
    const QImage image = FormPicture::readImage(path);
    if (image.isNull()) {
        *problem =
            QStringLiteral("无法读取表单底图“%1”（图片损坏或过大），预览不显示底图。").arg(path);
        return nullptr;
    }
    const FormFit fit(picture.marks(), image.size(), paperMm);
    if (!fit.holds()) {
        *problem = fit.problem();
        return nullptr;
    }
    // A fit at 600 dpi gives a reduction of 1/3; at 150 dpi it stays 1 and the picture is shown as
    // read.
    const double reduction = std::min(1.0, ShownDotsPerInch / fit.dotsPerInch());
    const QImage shown = reduction < 1
                             ? image.scaled(image.size() * reduction, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation)
                             : image;
    // Maps shown pixels back to picture pixels, with ratios from the actual sizes, since scaling
    // rounds to whole pixels.
    const QTransform shownToPicture = QTransform::fromScale(
        double(image.width()) / shown.width(), double(image.height()) / shown.height());
    // Qt composes left to right: shown pixels to picture pixels first, then picture pixels to
    // millimetres.
    return std::unique_ptr<FormUnderlay>(
        new FormUnderlay(lightened(shown), shownToPicture * fit.pictureToPaperMm()));
}

FormUnderlay::FormUnderlay(const QImage &shown, const QTransform &shownToPaperMm)
    : m_shown(shown), m_shownToPaperMm(shownToPaperMm)
{
}

void FormUnderlay::draw(QPainter &painter, int dotsPerInch) const
{
    const double perMm = dotsPerInch / PaperFormats::MillimetresPerInch;
    painter.save();
    // Smooth sampling, since the image is turned and scaled as it is drawn.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Shown pixels to millimetres to dots, applied before whatever transform the painter already
    // has.
    painter.setTransform(m_shownToPaperMm * QTransform::fromScale(perMm, perMm), true);
    painter.drawImage(QPointF(0, 0), m_shown);
    painter.restore();
}
