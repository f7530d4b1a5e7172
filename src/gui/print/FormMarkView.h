#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

// A picture shown reduced to fit, with the two marks drawn where they lie; a click reports the
// point of the picture (in its own pixels) under the mouse. From the keyboard, the arrow keys
// move a cross over the picture (Shift for ten pixels) and Space or Enter reports its point.
class FormMarkView : public QWidget
{
public:
    using ClickHandler = std::function<void(const QPointF &picturePoint)>;

    FormMarkView(const QSize &area, ClickHandler onClick, QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    void setMark(int index, std::optional<QPointF> picturePoint);
    // Where a point of the picture shows in the view.
    QPointF shownAt(const QPointF &picturePoint) const;

    QSize sizeHint() const override { return m_area; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Reports the picture's point under a shown pixel.
    void report(const QPointF &shownPixel);

    QSize m_area;
    ClickHandler m_onClick;
    QImage m_shown;
    double m_scale = 1; // shown pixels per picture pixel
    std::array<std::optional<QPointF>, 2> m_marks;
    QPoint m_cross; // the keyboard's cross, in shown pixels
};
