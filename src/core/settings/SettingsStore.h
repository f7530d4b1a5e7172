#pragma once

#include "FormPicture.h"
#include "ItemTables.h"
#include "PrintFonts.h"
#include "StoredSettings.h"

#include <QObject>

// The stored settings of the run, read once and kept here: the settings rows and the print
// fonts of the program folder. Every change goes through a setter that writes the store first
// and, only when the store took it, updates the copy and announces the change. A refused write
// leaves the copy as it was.
class SettingsStore : public QObject
{
    Q_OBJECT

public:
    explicit SettingsStore(const QString &programFolder, QObject *parent = nullptr);

    const StoredSettings &values() const { return m_values; }
    const PrintFonts &fonts() const { return m_fonts; }
    QString programFolder() const { return m_programFolder; }
    // The seal picture of the program folder.
    QString sealPath() const;

    // Reads the settings rows; a store that cannot be read leaves the values as they were.
    void load();
    void loadFonts();
    void loadFormPicture();

    // The print settings page's statement; offsets and margins as typed, stored as typed.
    struct PrintLayout {
        QString title;
        QString bottomRemark;
        int paper = 1;
        QString offsetX;
        QString offsetY;
        bool valuesOnly = false;
        QString marginX;
        QString marginY;
    };
    bool setPrintLayout(const PrintLayout &layout);
    // The layout as this run prints it, the offsets and margins as numbers.
    PrintLayout printLayout() const;
    bool setCustomPaper(const QString &widthMm, const QString &heightMm);
    bool setDisplayRange(int range);
    bool setPrinterName(const QString &printerName);
    bool setSeal(const QString &x, const QString &y, bool printSeal);
    // Writes the font file of the program folder.
    bool setFonts(const PrintFonts &fonts);

    // The picture of a blank pre-printed form that the preview shows under the values.
    const FormPicture &formPicture() const { return m_formPicture; }
    bool setFormPicture(const QString &chosenPicture, const FormMarks &marks);
    bool clearFormPicture();

    // The form's defaults after a save or correction committed them with its receipt.
    void adoptFormDefaults(const StoredSettings &defaults);
    // The printer this run prints on when the stored one has gone; the stored choice stays.
    void usePrinterForThisRun(const QString &printerName);
    // An item list was changed in the store.
    void announceItemsChanged(ItemTables::List list);

signals:
    void changed();
    void itemsChanged(ItemTables::List list);

private:
    void adopt(const StoredSettings &values);

    QString m_programFolder;
    StoredSettings m_values;
    PrintFonts m_fonts;
    FormPicture m_formPicture;
};
