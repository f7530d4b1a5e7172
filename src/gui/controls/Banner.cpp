/*
 * Paints the fixed 334 by 64 login banner by hand: a vertical green gradient, a small printer made
 * of three rectangles, and the name in bold white with a faded upside-down copy beneath it.
 */
#include "Banner.h"

#include <QLinearGradient>
#include <QPainter>

Banner::Banner(QWidget *parent) : QWidget(parent)
{
    setFixedSize(334, 64);
}

void Banner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, QColor(46, 139, 87));
    ground.setColorAt(1, QColor(152, 214, 150));
    painter.fillRect(rect(), ground);

    // A small printer with a sheet coming out of it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 240, 240));
    painter.drawRoundedRect(QRectF(14, 22, 40, 20), 3, 3);
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(22, 10, 24, 14));
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRect(QRectF(20, 34, 28, 3));

    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(26);
    font.setBold(true);
    painter.setFont(font);
    const QRectF textBox(64, 4, width() - 70, 32);
    const QString name = QStringLiteral("Zhelvo 收款收据");
    painter.setPen(Qt::white);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    // The mirror image, faded, under the name.
    painter.save();
    // Flipping about the text box's bottom maps y to 2*bottom - y. With the box from 4 to 36, its
    // top lands at 68 and its bottom stays at 36, so the copy hangs from the name and the 64-pixel
    // height cuts off its lower part.
    painter.translate(0, 2 * textBox.bottom());
    painter.scale(1, -1);
    painter.setOpacity(0.3);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, name);
    painter.restore();
}
