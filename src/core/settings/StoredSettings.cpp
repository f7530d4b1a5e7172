/*
 * Maps the two settings rows to StoredSettings and writes them back through one function per
 * UPDATE statement. LoadStoredSettings reads USER_SET id 1 and then table2 row1 '1', and creates
 * the table2 row when it is missing. Each SettingsWriter function opens its own connection unless
 * it is given one. The overloads on an open connection can therefore run inside a larger write on
 * that connection. Every written value goes as a bound parameter; numbers come back as text and
 * are converted on reading.
 */
#include "StoredSettings.h"

#include "core/base/TextNumber.h"
#include "core/store/StoreConnection.h"

namespace
{

// Empty text, as in an unset column, gives 0 without going through TextNumber.
int intOrZero(const QString &text)
{
    return text.isEmpty() ? 0 : TextNumber::toInt(text);
}

void readUserSet(StoredSettings &s, const StoreCursor &row)
{
    // Reads by column name; USER_SET's columns are not named like the fields: nameSet holds the
    // item, NOSet the next number, tableXSet and tableYSet the offsets.
    s.company = row.text(QStringLiteral("companySet"));
    s.payee = row.text(QStringLiteral("payeeSet"));
    s.title = row.text(QStringLiteral("titleSet"));
    s.bottomRemark = row.text(QStringLiteral("TremarkSet"));
    s.paper = TextNumber::toInt(row.text(QStringLiteral("paperSet")));
    s.remark = row.text(QStringLiteral("remarkSet"));
    s.payModule = row.text(QStringLiteral("payModuleSet"));
    s.item = row.text(QStringLiteral("nameSet"));
    s.nextNumber = row.text(QStringLiteral("NOSet"));
    s.offsetX = TextNumber::toInt(row.text(QStringLiteral("tableXSet")));
    s.offsetY = TextNumber::toInt(row.text(QStringLiteral("tableYSet")));
    s.printStyle = TextNumber::toInt(row.text(QStringLiteral("printStyle")));
    s.paperWidthMm = TextNumber::toInt(row.text(QStringLiteral("paperXSet")));
    s.paperHeightMm = TextNumber::toInt(row.text(QStringLiteral("paperYSet")));
    // set1 and set2 hold the margins and may be empty, which gives 0.
    s.marginX = intOrZero(row.text(QStringLiteral("set1")));
    s.marginY = intOrZero(row.text(QStringLiteral("set2")));
}

void readTable2(StoredSettings &s, const StoreCursor &row)
{
    // table2's columns are numbered only: row2 printer, row3 and row4 seal position, row5 display
    // range, row6 seal printing.
    s.printerName = row.text(QStringLiteral("row2"));
    s.sealX = TextNumber::toInt(row.text(QStringLiteral("row3")));
    s.sealY = TextNumber::toInt(row.text(QStringLiteral("row4")));
    s.displayRange = intOrZero(row.text(QStringLiteral("row5")));
    // Only the exact text "1" turns seal printing on; anything else, empty included, leaves it
    // off.
    s.printSeal = row.text(QStringLiteral("row6")) == QLatin1String("1");
}

bool writeSettings(const QString &statement, const QVariantList &values)
{
    StoreConnection store;
    return store.isOpen() && store.execute(statement, values);
}

} // namespace

void StoredSettings::LoadStoredSettings()
{
    StoreConnection store;
    if (!store.isOpen())
        return;
    // When no row has id 1, the USER_SET fields keep their current values.
    StoreCursor userSet = store.query(QStringLiteral("select * from USER_SET where id=1"));
    if (userSet.next())
        readUserSet(*this, userSet);
    // Stops before table2 when the USER_SET cursor is not valid.
    if (!userSet.isValid())
        return;
    StoreCursor table2 = store.query(QStringLiteral("select * from table2 where row1 = '1'"));
    if (!table2.isValid())
        return;
    if (table2.next()) {
        readTable2(*this, table2);
        return;
    }
    // No table2 row: one is inserted with row1 '1', printer "1" and zeros in the rest, so the
    // table2 writers below have a row to update.
    store.execute(QStringLiteral("insert into table2 (row1, row2, row3, row4, row5, row6, row7)"
                                 " values (?, ?, ?, ?, ?, ?, ?)"),
                  {"1", "1", "0", "0", "0", "0", "0"});
    // The copy's display range is set to match the new row's row5.
    displayRange = 0;
}

namespace SettingsWriter
{

bool saveLoginChoice(const QString &userName, const QString &directLogin)
{
    return writeSettings(
        QStringLiteral("update USER_SET set userNameSet = ?, directLoginSet = ? where id = 1"),
        {userName, directLogin});
}

bool resetForDefaultAdministrator(const QString &userName, const QString &directLogin,
                                  const QString &title, const QString &bottomRemark)
{
    return writeSettings(QStringLiteral("update USER_SET set userNameSet = ?, directLoginSet = ?,"
                                        " titleSet = ?, TremarkSet = ? where id = 1"),
                         {userName, directLogin, title, bottomRemark});
}

bool cancelDirectLogin()
{
    return writeSettings(QStringLiteral("update USER_SET set directLoginSet = ? where id = 1"),
                         {QStringLiteral("0")});
}

bool saveFormDefaults(const StoredSettings &defaults)
{
    StoreConnection store;
    // Opens its own connection and hands it to the overload; false when the connection does not
    // open.
    return store.isOpen() && saveFormDefaults(store, defaults);
}

bool saveFormDefaults(StoreConnection &store, const StoredSettings &d)
{
    // Writes the choices first; the next number follows only when that succeeds, as a second
    // statement on the same connection.
    return saveFormChoices(store, d) &&
           store.execute(QStringLiteral("update USER_SET set NOSet = ? where id = 1"),
                         {d.nextNumber});
}

bool saveFormChoices(StoreConnection &store, const StoredSettings &d)
{
    return store.execute(
        QStringLiteral("update USER_SET set companySet = ?, payeeSet = ?, remarkSet = ?,"
                       " payModuleSet = ?, nameSet = ? where id = 1"),
        {d.company, d.payee, d.remark, d.payModule, d.item});
}

bool savePrintSettings(const QString &title, const QString &bottomRemark, int paper,
                       const QString &offsetX, const QString &offsetY, const QString &printStyle,
                       const QString &marginX, const QString &marginY)
{
    // paper is bound as an int, the other values as the text given; the order of values must match
    // the placeholders.
    return writeSettings(
        QStringLiteral("update USER_SET set titleSet = ?, TremarkSet = ?, paperSet = ?,"
                       " tableXSet = ?, tableYSet = ?, printStyle = ?, set1 = ?, set2 = ?"
                       " where id = 1"),
        {title, bottomRemark, paper, offsetX, offsetY, printStyle, marginX, marginY});
}

bool saveCustomPaper(const QString &widthMm, const QString &heightMm)
{
    return writeSettings(
        QStringLiteral("update USER_SET set paperXSet = ?, paperYSet = ? where id = 1"),
        {widthMm, heightMm});
}

bool saveDisplayRange(int range)
{
    // Every table2 write targets the row with row1 '1', which LoadStoredSettings creates when it
    // is missing.
    return writeSettings(QStringLiteral("update table2 set row5 = ? where row1 = '1'"), {range});
}

bool savePrinterName(const QString &printerName)
{
    return writeSettings(QStringLiteral("update table2 set row2 = ? where row1 = '1'"),
                         {printerName});
}

bool saveSealSettings(const QString &x, const QString &y, const QString &printSeal)
{
    return writeSettings(
        QStringLiteral("update table2 set row3 = ?, row4 = ?, row6 = ? where row1 = '1'"),
        {x, y, printSeal});
}

} // namespace SettingsWriter
