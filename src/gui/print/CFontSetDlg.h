#pragma once

#include "core/settings/PrintFonts.h"

class SettingsStore;

#include <QDialog>

#include <array>

class QPushButton;

// Chooses the four print fonts and keeps them in FontSet.ini.
class CFontSetDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CFontSetDlg(SettingsStore &settings, QWidget *parent = nullptr);

    void RestoreDefaultFonts();
    void save();

private:
    SettingsStore &m_settings;
    void chooseFont(PrintFonts::Role role, QPushButton *button);

    std::array<FontDescription, PrintFonts::RoleCount> m_working;
};
