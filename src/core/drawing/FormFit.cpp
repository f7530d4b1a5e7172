/*
 * Fits a turn, a scale and a shift to two pairs of points using complex numbers. Each point
 * becomes x + iy, the two pairs give a multiplier and an offset, and the result is stored as a
 * QTransform. The constructor then rejects marks that coincide, a turn that is too steep or a size
 * far from the paper's, leaving a message in m_problem. The accessors read the scale and turn back
 * from the transform's first row.
 */
#include "FormFit.h"

#include "PaperFormats.h"

#include <cmath>
#include <complex>

namespace
{

std::complex<double> complexOf(const QPointF &point)
{
    return {point.x(), point.y()};
}

double diagonal(const QSizeF &size)
{
    return std::hypot(size.width(), size.height());
}

} // namespace

FormFit::FormFit(const FormMarks &marks, const QSize &pictureSize, const QSizeF &paperMm)
{
    const std::complex<double> p1 = complexOf(marks.picture1);
    const std::complex<double> p2 = complexOf(marks.picture2);
    const std::complex<double> q1 = complexOf(marks.paper1Mm);
    const std::complex<double> q2 = complexOf(marks.paper2Mm);
    // Closer than one pixel in the picture or 0.1 mm on the paper, the division below would be by
    // almost nothing.
    if (std::abs(p2 - p1) < 1 || std::abs(q2 - q1) < 0.1) {
        m_problem = QStringLiteral("两个标记在同一处：请在图片上选两处相隔较远的标记（例如表格"
                                   "框的左上角和右下角），并填写它们各自在纸上的位置。");
        return;
    }
    // A turn with a change of size is a multiplication by one complex number, a shift an
    // addition: a = (q2 - q1) / (p2 - p1) and b = q1 - a p1 carry p1 onto q1 and p2 onto q2.
    const std::complex<double> a = (q2 - q1) / (p2 - p1);
    const std::complex<double> b = q1 - a * p1;
    // QTransform(m11, m12, m21, m22, dx, dy) maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y +
    // dy), which is a(x + iy) + b.
    m_pictureToPaper = QTransform(a.real(), a.imag(), -a.imag(), a.real(), b.real(), b.imag());
    // The fitted picture's diagonal in millimetres against the paper's: 1 means it spans the paper
    // exactly.
    const double sizeAgainstPaper = std::abs(a) * diagonal(QSizeF(pictureSize)) / diagonal(paperMm);
    if (std::abs(rotationDegrees()) > MaxRotationDegrees) {
        m_problem = QStringLiteral("按这两个标记，图片要转动 %1°，超过了 %2°：请检查标记和纸上的"
                                   "位置。")
                        .arg(rotationDegrees(), 0, 'f', 1)
                        .arg(MaxRotationDegrees);
    } else if (sizeAgainstPaper > MaxScaleChange || sizeAgainstPaper < 1 / MaxScaleChange) {
        m_problem = QStringLiteral("按这两个标记，图片在纸上是纸张的 %1 倍大，相差超过了 %2 倍："
                                   "请检查标记和纸上的位置。")
                        .arg(sizeAgainstPaper, 0, 'g', 2)
                        .arg(MaxScaleChange);
    }
}

double FormFit::millimetresPerPixel() const
{
    // The length of a, the scale factor: a = 0.1 + 0i gives 0.1 mm per pixel.
    return std::hypot(m_pictureToPaper.m11(), m_pictureToPaper.m12());
}

double FormFit::dotsPerInch() const
{
    return PaperFormats::MillimetresPerInch / millimetresPerPixel();
}

double FormFit::rotationDegrees() const
{
    // The angle of a from its real and imaginary parts: a = i gives 90.
    return std::atan2(m_pictureToPaper.m12(), m_pictureToPaper.m11()) * 180 / M_PI;
}
