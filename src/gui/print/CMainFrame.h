#pragma once

#include "core/drawing/ReceiptPrinter.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class FormUnderlay;
class PreviewAlignment;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;
class SettingsStore;

// The print preview: the receipt of the form exactly as it would print on the prepared printer.
// The window that opens it is hidden while the preview is open and shown again when it closes
// (by its close button, its print button or the close box).
// Printing from here is not possible; the preview says so and closes. With the picture of a
// pre-printed form, the picture lies under the values and the print offsets can be moved over it.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    using PreviewDrawCallback =
        std::function<void(QPrinter &printer, const ReceiptPrinter::PreviewExtras &extras)>;

    // The form picture may be missing: the preview then shows the page as it prints.
    CMainFrame(std::unique_ptr<QPrinter> printer, PreviewDrawCallback draw, QWidget *parentWindow,
               SettingsStore &settings, std::unique_ptr<FormUnderlay> form);
    ~CMainFrame() override;

    QPrintPreviewWidget *preview() const { return m_preview; }

    static QString titleFor(const QString &parentTitle);

signals:
    // "导出PDF(&D)...": the window that opened the preview writes the receipt to a file.
    void pdfExportRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QToolBar *addToolBarActions();
    void refusePrinting();

    std::unique_ptr<QPrinter> m_printer;
    PreviewDrawCallback m_draw;
    QPointer<QWidget> m_parentWindow;
    QPrintPreviewWidget *m_preview;
    PreviewAlignment *m_alignment = nullptr;
};
