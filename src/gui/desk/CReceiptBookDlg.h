#pragma once

#include "core/desk/ReceiptDesk.h"
#include "core/drawing/PrintTexts.h"
#include "core/drawing/ReceiptPdf.h"
#include "core/drawing/ReceiptPrinter.h"
#include "core/settings/ItemTables.h"

#include <QDateTime>
#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class CAutoCompleteCombo;
class CSortListCtrl;
class FormUnderlay;
class DialogUnits;
class Ledger;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QPushButton;
class SettingsStore;
struct Session;

// The main window: the receipt form above the ledger, bound to the receipt desk. The form is in
// new-receipt mode, or in modify mode while a receipt opened from the ledger is shown; saving
// then changes that receipt.
class CReceiptBookDlg : public QDialog
{
    Q_OBJECT
public:
    CReceiptBookDlg(const Session &session, SettingsStore &settings, QWidget *parent = nullptr);
    ~CReceiptBookDlg() override;

    static QString titleFor(const QString &userName, const QString &userRight);

    // Shows the window and returns when the user has closed it. The window may hide meanwhile
    // (the print preview takes its place) without ending the run, as it would under exec().
    void run();

    // Closes the window; when the form holds typed values that are not saved, asks first.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // What the form shows, copied from and to its controls.
    struct FormValues {
        bool dateSwitch = true;
        ReceiptDesk::Form form;
        QString capitals;
    };

    void createForm(const DialogUnits &units);
    void createButtons(const DialogUnits &units);
    void createLedger(const DialogUnits &units);
    QLabel *addLabel(const QString &text, Qt::Alignment alignment, const QRect &rect);
    QPushButton *addButton(const char *id, const QString &text, const QRect &rect);
    CAutoCompleteCombo *addCombo(const char *id, bool sorted, const QRect &rect);
    void createSaveMenu();
    void createKeys();
    void beginNewFromThePayer();
    void loadOpeningValues();
    void fillItemCombos();
    void FillItemCombo(ItemTables::List list);

    void readForm();
    void showValues();
    // The form as it is now counts as holding nothing typed: a new, a shown or a saved receipt.
    void markFormClean();
    bool hasUnsavedInput();
    void showModifyMode();
    void setFormEnabled(bool enabled);

    // The receipt as stored; nothing when it was not.
    std::optional<ReceiptDesk::Saved> SaveReceipt();
    void saveAndStartNew(bool print);
    void OnNewReceipt();
    bool ViewRecord();
    void NewFromRecord();
    void OnAmountChanged();
    void stepAmount(bool up);
    void OnDisplayRangeChanged(int range);
    void OnLedgerRightClick(const QPoint &globalPosition);
    void OnDeleteRecords();
    void OnVoidRestore();

    PrintTexts FillPrintTextsFromForm();
    PrintTexts FillPrintTextsFromRow(int row) const;
    void printForm();
    void PrintSelectedRecords();
    // The form picture of the program folder when the preview shows one; says why when it
    // cannot.
    std::unique_ptr<FormUnderlay> formUnderPreview();
    void DrawPreviewPage(QPrinter &printer, const ReceiptPrinter::PreviewExtras &extras);
    void OpenPrintPreview();
    // The receipt in the form, or the selected ledger rows, as a PDF file the user chooses.
    void ExportFormToPdf(QWidget *parent);
    void ExportSelectedToPdf();
    bool writePdf(QWidget *parent, const QString &suggestedName, const QString &title, int pages,
                  const ReceiptPdf::PageSource &pageAt);

    void OpenSettings();
    // The help menu 156: the help, the about box.
    void OpenHelpMenu(const QPoint &globalPosition);
    // The data menu 151: restore, backup, fresh ledger.
    void OpenDataMenu(const QPoint &globalPosition);
    void OpenQuery();
    void OpenStatistics();
    void ExportLedgerToSheet();

    const Session &m_session;
    SettingsStore &m_settings;
    Ledger *m_ledger = nullptr;
    std::unique_ptr<ReceiptDesk> m_desk;
    FormValues m_values;
    FormValues m_cleanValues;

    QCheckBox *m_dateSwitch = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_number = nullptr;
    CAutoCompleteCombo *m_payer = nullptr;
    CAutoCompleteCombo *m_items = nullptr;
    QLineEdit *m_amount = nullptr;
    CAutoCompleteCombo *m_payModule = nullptr;
    QLineEdit *m_capitals = nullptr;
    CAutoCompleteCombo *m_company = nullptr;
    CAutoCompleteCombo *m_payee = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    std::array<CAutoCompleteCombo *, ItemTables::ListCount> m_itemCombos{}; // by list
    QPushButton *m_saveButton = nullptr;
    QMenu *m_saveMenu = nullptr;
    QComboBox *m_range = nullptr;
    CSortListCtrl *m_list = nullptr;
    QLabel *m_summary = nullptr;
};
