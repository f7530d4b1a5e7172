#include "FormMarkView.h"

#include <QMouseEvent>
#include <QPainter>

FormMarkView::FormMarkView(const QSize &area, ClickHandler onClick, QWidget *parent)
    : QWidget(parent), m_area(area), m_onClick(std::move(onClick))
{
    setFixedSize(area);
    setCursor(Qt::CrossCursor);
}

void FormMarkView::setPicture(const QImage &picture)
{
    m_marks = {};
    if (picture.isNull()) {
        m_shown = QImage();
    } else {
        m_shown = picture.scaled(m_area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        m_scale = double(m_shown.width()) / picture.width();
    }
    update();
}

void FormMarkView::setMark(int index, std::optional<QPointF> picturePoint)
{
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
    for (int index = 0; index < int(m_marks.size()); ++index) {
        if (!m_marks[index])
            continue;
        const QPointF at = shownAt(*m_marks[index]);
        painter.setPen(QPen(Qt::red, 1.5));
        painter.drawLine(at - QPointF(Arm, 0), at + QPointF(Arm, 0));
        painter.drawLine(at - QPointF(0, Arm), at + QPointF(0, Arm));
        painter.drawText(at + QPointF(Arm / 2 + 2, -Arm / 2 - 2), QString::number(index + 1));
    }
}

void FormMarkView::mousePressEvent(QMouseEvent *event)
{
    if (m_shown.isNull() || event->button() != Qt::LeftButton ||
        !QRectF(m_shown.rect()).contains(event->position()))
        return;
    // A shown pixel stands for the picture's pixels around its centre.
    m_onClick((event->position() + QPointF(0.5, 0.5)) / m_scale);
}
