#pragma once

#include "core/settings/FormPicture.h"

#include <QSizeF>
#include <QString>
#include <QTransform>

// How the picture of a form lies on the paper: the turn, scale and shift that carry its two
// marks onto their paper positions, as a scan or a photo of the form needs.
class FormFit
{
public:
    // The steepest turn a fit may ask for, and how many times larger or smaller than the paper
    // (by their diagonals) the fitted picture may lie on it: beyond them the marks or their
    // millimetres are wrong rather than the picture.
    static constexpr double MaxRotationDegrees = 10;
    static constexpr double MaxScaleChange = 10;

    // The fit of a picture of the size (pixels) onto the paper (millimetres); a fit that does
    // not hold says why in problem().
    FormFit(const FormMarks &marks, const QSize &pictureSize, const QSizeF &paperMm);

    bool holds() const { return m_problem.isEmpty(); }
    // What is wrong with the marks, for the clerk; empty when the fit holds.
    QString problem() const { return m_problem; }

    // Millimetres on the paper per pixel of the picture.
    double millimetresPerPixel() const;
    // The picture's resolution at the paper's scale.
    double dotsPerInch() const;
    // The turn of the picture onto the paper, clockwise on the page.
    double rotationDegrees() const;
    // Picture pixels to paper millimetres.
    const QTransform &pictureToPaperMm() const { return m_pictureToPaper; }

private:
    QTransform m_pictureToPaper;
    QString m_problem;
};
