#pragma once

#include <QString>

class StoreConnection;

// The two settings rows (USER_SET id 1 and table2 row1 '1') as values, each starting at its
// built-in value.
struct StoredSettings {
    // USER_SET: the defaults the form offers for the next receipt.
    QString company;
    QString payee;
    QString remark;
    QString payModule;
    QString item;
    QString nextNumber;
    // USER_SET: print layout.
    QString title;
    QString bottomRemark;
    int paper = 1;
    int paperWidthMm = 192;
    int paperHeightMm = 105;
    int offsetX = 0;
    int offsetY = 0;
    int printStyle = 0; // 0: the whole form, else only the values
    int marginX = 0;    // left and right margin, screen pixels
    int marginY = 0;    // top and bottom margin
    // table2.
    QString printerName; // as stored: "1" stands for the system's default printer
    int sealX = 70;      // seal position, screen pixels
    int sealY = 70;
    int displayRange = 0;
    bool printSeal = false;

    // Fills the copies from the store; creates the table2 row when it is missing. A store that
    // cannot be opened leaves every copy as it was.
    void LoadStoredSettings();
};

// One function per statement that writes a settings row.
namespace SettingsWriter
{

bool saveLoginChoice(const QString &userName, const QString &directLogin);
bool resetForDefaultAdministrator(const QString &userName, const QString &directLogin,
                                  const QString &title, const QString &bottomRemark);
bool cancelDirectLogin();
bool saveFormDefaults(const StoredSettings &defaults);
// The same on a connection that is already open, for a save that writes more rows with it.
bool saveFormDefaults(StoreConnection &store, const StoredSettings &defaults);
// The form's choices only (unit, payee, remark, payment method, item), never the next number:
// a correction must not move the number other machines go on from.
bool saveFormChoices(StoreConnection &store, const StoredSettings &defaults);
bool savePrintSettings(const QString &title, const QString &bottomRemark, int paper,
                       const QString &offsetX, const QString &offsetY, const QString &printStyle,
                       const QString &marginX, const QString &marginY);
bool saveCustomPaper(const QString &widthMm, const QString &heightMm);
bool saveDisplayRange(int range);
bool savePrinterName(const QString &printerName);
bool saveSealSettings(const QString &x, const QString &y, const QString &printSeal);

} // namespace SettingsWriter
