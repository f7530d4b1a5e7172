#pragma once

#include "core/drawing/PrintFonts.h"

#include <QDialog>

#include <array>

class QPushButton;

// Chooses the four print fonts and keeps them in FontSet.ini.
class CFontSetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CFontSetDlg(QWidget *parent = nullptr);

    void RestoreDefaultFonts();
    void save();

private:
    void chooseFont(PrintFonts::Role role, QPushButton *button);

    std::array<FontDescription, PrintFonts::RoleCount> m_working;
};
