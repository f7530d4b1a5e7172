#pragma once

#include <QWidget>

// The picture at the top of the login window: the program's name with its mirror image on a
// green ground.
class Banner : public QWidget
{
    Q_OBJECT
public:
    explicit Banner(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
