/*
 * Shows a picture scaled to a fixed area and maps between shown pixels and picture pixels with a
 * single scale factor. setPicture clears both marks, recomputes the scale and centres the keyboard
 * cross. setMark stores a point in picture pixels, which painting converts back through shownAt. A
 * left click inside the shown picture, or Space or Enter on the cross, reports a picture point to
 * the click handler, which decides what becomes a mark.
 */
#include "FormMarkView.h"

#include "gui/controls/Controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

FormMarkView::FormMarkView(const QSize &area, ClickHandler onClick, QWidget *parent)
    : QWidget(parent), m_area(area), m_onClick(std::move(onClick))
{
    setFixedSize(area);
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void FormMarkView::setPicture(const QImage &picture)
{
    m_marks = {};
    if (picture.isNull()) {
        m_shown = QImage();
    } else {
        // KeepAspectRatio fits the whole picture into the area, so the shown image may be narrower
        // or shorter than the area. A picture smaller than the area is scaled up.
        m_shown = picture.scaled(m_area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // One factor serves both axes because the aspect ratio is kept. Example: a 2000×1000
        // picture in a 500×500 area shows at 500×250, with a scale of 0.25.
        m_scale = double(m_shown.width()) / picture.width();
        // When the picture is null, m_scale and m_cross keep their earlier values, but the paint
        // and input handlers check m_shown first.
        m_cross = m_shown.rect().center();
    }
    update();
}

void FormMarkView::setMark(int index, std::optional<QPointF> picturePoint)
{
    // index must be 0 or 1, because std::array's operator[] does not check it.
    m_marks[index] = picturePoint;
    update();
}

QPointF FormMarkView::shownAt(const QPointF &picturePoint) const
{
    return picturePoint * m_scale;
}

void FormMarkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_shown.isNull())
        return;
    painter.drawImage(0, 0, m_shown);
    painter.setRenderHint(QPainter::Antialiasing);
    constexpr double Arm = 8;
    if (hasFocus()) {
        painter.setPen(QPen(Qt::blue, 1));
        // The half-pixel shift puts the one-pixel lines on pixel centres, so the antialiased focus
        // cross stays sharp.
        const QPointF at = QPointF(m_cross) + QPointF(0.5, 0.5);
        painter.drawLine(at - QPointF(2 * Arm, 0), at + QPointF(2 * Arm, 0));
        painter.drawLine(at - QPointF(0, 2 * Arm), at + QPointF(0, 2 * Arm));
    }
    for (int index = 0; index < int(m_marks.size()); ++index) {
        if (!m_marks[index])
            continue;
        const QPointF at = shownAt(*m_marks[index]);
        painter.setPen(QPen(Qt::red, 1.5));
        painter.drawLine(at - QPointF(Arm, 0), at + QPointF(Arm, 0));
        painter.drawLine(at - QPointF(0, Arm), at + QPointF(0, Arm));
        // Each mark's number, counted from 1, is drawn above and to the right of its cross.
        painter.drawText(at + QPointF(Arm / 2 + 2, -Arm / 2 - 2), QString::number(index + 1));
    }
}

void FormMarkView::mousePressEvent(QMouseEvent *event)
{
    if (m_shown.isNull() || event->button() != Qt::LeftButton ||
        !QRectF(m_shown.rect()).contains(event->position()))
        return;
    report(event->position());
}

// Example: at a scale of 0.25, shown pixel (10, 20) reports picture point (42, 82).
void FormMarkView::report(const QPointF &shownPixel)
{
    // A shown pixel stands for the picture's pixels around its centre.
    m_onClick((shownPixel + QPointF(0.5, 0.5)) / m_scale);
}

void FormMarkView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (!m_shown.isNull())
            report(m_cross);
        return;
    }
    // Keys that give no step are passed on to QWidget, so the other keys keep their usual
    // handling.
    const std::optional<QPoint> step = arrowStep(key, event->modifiers());
    if (!step) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (m_shown.isNull())
        return;
    const QPoint moved = m_cross + *step;
    const QRect inside = m_shown.rect();
    // The cross is clamped to the shown picture, so repeated steps stop at its edge pixel.
    m_cross = QPoint(std::clamp(moved.x(), inside.left(), inside.right()),
                     std::clamp(moved.y(), inside.top(), inside.bottom()));
    update();
}

void FormMarkView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // A focus change repaints because the blue cross is drawn only while the view has focus.
    update();
}

void FormMarkView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}
