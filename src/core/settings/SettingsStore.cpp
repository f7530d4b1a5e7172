/*
 * Holds this run's copy of the settings rows, the print fonts and the form picture of the program
 * folder, and keeps it in step with what was written. Each setter first writes through
 * SettingsWriter, PrintFonts or FormPicture. Only on success does it build a changed copy of
 * m_values and hand it to adopt, which stores the copy and emits changed. load, loadFonts and
 * loadFormPicture must be called to fill the copies; until then they hold the built-in values.
 */
#include "SettingsStore.h"

#include "core/base/TextNumber.h"

#include <QDir>

SettingsStore::SettingsStore(const QString &programFolder, QObject *parent)
    : QObject(parent), m_programFolder(programFolder)
{
}

QString SettingsStore::sealPath() const
{
    return QDir(m_programFolder).filePath(QStringLiteral("signet.bmp"));
}

void SettingsStore::load()
{
    // Starts from the current copy, so fields the store does not supply keep their present values.
    StoredSettings values = m_values;
    values.LoadStoredSettings();
    adopt(values);
}

void SettingsStore::loadFonts()
{
    m_fonts = PrintFonts::LoadPrintFonts(m_programFolder);
    emit changed();
}

void SettingsStore::loadFormPicture()
{
    m_formPicture = FormPicture::load(m_programFolder);
    emit changed();
}

bool SettingsStore::setPrintLayout(const PrintLayout &layout)
{
    // The store keeps the print style as text: "1" for values only, "0" for the whole form.
    const QString style = layout.valuesOnly ? QStringLiteral("1") : QStringLiteral("0");
    if (!SettingsWriter::savePrintSettings(layout.title, layout.bottomRemark, layout.paper,
                                           layout.offsetX, layout.offsetY, style, layout.marginX,
                                           layout.marginY))
        return false;
    StoredSettings values = m_values;
    values.title = layout.title;
    values.bottomRemark = layout.bottomRemark;
    values.paper = layout.paper;
    values.printStyle = layout.valuesOnly ? 1 : 0;
    // The store got the text as typed, while the copy keeps it converted by TextNumber::toInt;
    // printLayout therefore gives back these numbers, not the typed text.
    values.offsetX = TextNumber::toInt(layout.offsetX);
    values.offsetY = TextNumber::toInt(layout.offsetY);
    values.marginX = TextNumber::toInt(layout.marginX);
    values.marginY = TextNumber::toInt(layout.marginY);
    adopt(values);
    return true;
}

SettingsStore::PrintLayout SettingsStore::printLayout() const
{
    const StoredSettings &v = m_values;
    return {v.title,
            v.bottomRemark,
            v.paper,
            QString::number(v.offsetX),
            QString::number(v.offsetY),
            v.printStyle != 0,
            QString::number(v.marginX),
            QString::number(v.marginY)};
}

bool SettingsStore::setCustomPaper(const QString &widthMm, const QString &heightMm)
{
    if (!SettingsWriter::saveCustomPaper(widthMm, heightMm))
        return false;
    StoredSettings values = m_values;
    values.paperWidthMm = TextNumber::toInt(widthMm);
    values.paperHeightMm = TextNumber::toInt(heightMm);
    adopt(values);
    return true;
}

bool SettingsStore::setDisplayRange(int range)
{
    if (!SettingsWriter::saveDisplayRange(range))
        return false;
    StoredSettings values = m_values;
    values.displayRange = range;
    adopt(values);
    return true;
}

bool SettingsStore::setPrinterName(const QString &printerName)
{
    if (!SettingsWriter::savePrinterName(printerName))
        return false;
    // Updates the copy through usePrinterForThisRun, which also emits changed.
    usePrinterForThisRun(printerName);
    return true;
}

bool SettingsStore::setSeal(const QString &x, const QString &y, bool printSeal)
{
    if (!SettingsWriter::saveSealSettings(x, y,
                                          printSeal ? QStringLiteral("1") : QStringLiteral("0")))
        return false;
    StoredSettings values = m_values;
    values.sealX = TextNumber::toInt(x);
    values.sealY = TextNumber::toInt(y);
    values.printSeal = printSeal;
    adopt(values);
    return true;
}

bool SettingsStore::setFonts(const PrintFonts &fonts)
{
    // One more try, as for a file that another program holds for a moment.
    if (!fonts.save(m_programFolder) && !fonts.save(m_programFolder))
        return false;
    // Each font's QFont is copied along, so font() matches the saved descriptions.
    m_fonts = fonts;
    emit changed();
    return true;
}

bool SettingsStore::setFormPicture(const QString &chosenPicture, const FormMarks &marks)
{
    if (!FormPicture::store(m_programFolder, chosenPicture, marks, &m_formPicture))
        return false;
    emit changed();
    return true;
}

bool SettingsStore::clearFormPicture()
{
    if (!FormPicture::clear(m_programFolder))
        return false;
    // A default FormPicture has an empty file name, so isSet turns false.
    m_formPicture = FormPicture();
    emit changed();
    return true;
}

// Takes only the six form fields from defaults; the print layout and the table2 values stay.
// Nothing is written here: the caller's save has already committed these fields.
void SettingsStore::adoptFormDefaults(const StoredSettings &defaults)
{
    StoredSettings values = m_values;
    values.company = defaults.company;
    values.payee = defaults.payee;
    values.remark = defaults.remark;
    values.payModule = defaults.payModule;
    values.item = defaults.item;
    values.nextNumber = defaults.nextNumber;
    adopt(values);
}

void SettingsStore::usePrinterForThisRun(const QString &printerName)
{
    // Changes only the copy; the printer name in table2 stays as it was.
    StoredSettings values = m_values;
    values.printerName = printerName;
    adopt(values);
}

void SettingsStore::announceItemsChanged(ItemTables::List list)
{
    emit itemsChanged(list);
}

void SettingsStore::adopt(const StoredSettings &values)
{
    // Every change to the copy passes here, so listeners get one changed signal per update.
    m_values = values;
    emit changed();
}
