#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QPrinter;
class QPrintPreviewWidget;

// The print preview: the receipt of the form exactly as it would print on the prepared printer.
// The window that opens it is hidden while the preview is open and shown again when it closes
// (by its close button, its print button or the close box).
// Printing from here is not possible; the preview says so and closes.
class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    using PreviewDrawCallback = std::function<void(QPrinter &printer)>;

    CMainFrame(std::unique_ptr<QPrinter> printer, PreviewDrawCallback draw, QWidget *parentWindow);
    ~CMainFrame() override;

    QPrintPreviewWidget *preview() const { return m_preview; }

    static QString titleFor(const QString &parentTitle);

signals:
    // "导出PDF(&D)...": the window that opened the preview writes the receipt to a file.
    void pdfExportRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void addToolBarActions();
    void refusePrinting();

    std::unique_ptr<QPrinter> m_printer;
    PreviewDrawCallback m_draw;
    QPointer<QWidget> m_parentWindow;
    QPrintPreviewWidget *m_preview;
};
