#pragma once

#include <QWidget>

class SettingsStore;

class QCheckBox;
class QComboBox;
class QLineEdit;

// The print settings page: receipt title, overprint mode, print offsets and paper margins, and
// the way to the fonts, seal, paper size and printer dialogs.
class CTemplatePage : public QWidget
{
    Q_OBJECT
public:
    explicit CTemplatePage(SettingsStore &settings, QWidget *parent = nullptr);

    void save();
    // What a save of the print settings says when the store took it.
    static void tellSaved(QWidget *parent);
    // The calibration page as a PDF file the user chooses.
    void exportCalibrationPage();

private:
    SettingsStore &m_settings;
    void loadStoredTexts();
    template <typename Dialog> void openDialog();

    QLineEdit *m_title;
    QCheckBox *m_overprint;
    QLineEdit *m_offsetX;
    QLineEdit *m_offsetY;
    QLineEdit *m_marginX;
    QLineEdit *m_marginY;
    QLineEdit *m_bottomRemark;
    QComboBox *m_paper;
    int m_paperIndex = -1; // written back as it was read
};
