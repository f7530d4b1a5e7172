/*
 * Tests the reading, writing and checking of the four-line font file FontSet.ini that PrintFonts
 * keeps in a program folder, and of single FontDescription lines. Each file test uses its own
 * ProgramFolderFixture, so the file is missing unless the test writes it. Loading creates an
 * absent file from the defaults but leaves an existing file byte for byte, even when it is
 * damaged. A bad line falls back only to its own role's default. initTestCase installs face
 * substitutions first, so that default face names resolve to installed families when fonts are
 * built.
 */
#include "TestSupport.h"

#include "core/settings/PrintFonts.h"

#include <QFile>
#include <QFontInfo>
#include <QTest>

namespace
{

// The four default lines as GBK bytes, each ended by CR LF.
const QByteArray DefaultFileBytes = QByteArray::fromHex(
    "2d31342c302c302c302c3430302c302c302c302c3133342c332c322c312c34392c bfaccce5 0d0a"
    "2d32342c302c302c302c3430302c302c302c302c3133342c332c322c312c34392c badacce5 0d0a"
    "2d31342c302c302c302c3430302c302c302c302c3133342c332c322c312c322c cbcecce5 0d0a"
    "2d31322c302c302c302c3430302c302c302c302c3133342c332c322c312c34392c bfaccce5 0d0a");

// Writes the bytes as given, with no line-ending conversion, so each test controls CR LF versus LF
// exactly. A failing QVERIFY here returns only from this helper, but the failure is still recorded
// for the running test.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class PrintFontsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void missingFileIsCreatedWithTheDefaults();
    void faceNameWithBlanksSurvivesSaveAndLoad();
    void damagedFileFallsBackLineByLine_data();
    void damagedFileFallsBackLineByLine();
    void sizesAreKeptInSaneRanges();
    void byteFieldsKeepTheirLowBits();
    void fontsTakeHeightWeightAndEffects();
    void windowsFaceNamesReachCjkFonts();
};

void PrintFontsTest::initTestCase()
{
    // Must run before any QFont is resolved, because the last test compares resolved family names
    // that depend on these mappings.
    installFaceSubstitutions();
}

void PrintFontsTest::missingFileIsCreatedWithTheDefaults()
{
    ProgramFolderFixture folder;
    // The folder starts empty, so this load must write FontSet.ini. The comparison then checks
    // every default line and its CR LF byte for byte.
    const PrintFonts fonts = PrintFonts::LoadPrintFonts(folder.path());
    QCOMPARE(fileBytes(folder.filePath("FontSet.ini")), DefaultFileBytes);
    QCOMPARE(fonts.description(PrintFonts::Title).faceName, "黑体");
    // The stored title height of -24 becomes a pixel size of 24, with the sign dropped.
    QCOMPARE(fonts.font(PrintFonts::Title).pixelSize(), 24);

    // A file that is there is read, not rewritten.
    const PrintFonts again = PrintFonts::LoadPrintFonts(folder.path());
    QCOMPARE(again.description(PrintFonts::Caption), fonts.description(PrintFonts::Caption));
    QCOMPARE(fileBytes(folder.filePath("FontSet.ini")), DefaultFileBytes);
}

void PrintFontsTest::faceNameWithBlanksSurvivesSaveAndLoad()
{
    ProgramFolderFixture folder;
    // Default-constructed, so all four roles hold their defaults until one is changed.
    PrintFonts fonts;
    FontDescription body = fonts.description(PrintFonts::Body);
    body.faceName = QStringLiteral("AR PL UMing CN");
    body.height = -18;
    body.italic = 1;
    fonts.setDescription(PrintFonts::Body, body);
    QVERIFY(fonts.save(folder.path()));

    const QByteArray bytes = fileBytes(folder.filePath("FontSet.ini"));
    // Body is the first line. Fields come out in file order, height first and face name last; the
    // face name keeps its blanks, is not quoted and is ended by CR LF.
    QVERIFY(bytes.startsWith("-18,0,0,0,400,1,0,0,134,3,2,1,49,AR PL UMing CN\r\n"));
    // Exactly four CR LF pairs, one per role, including the last line.
    QCOMPARE(bytes.count("\r\n"), 4);
    const PrintFonts loaded = PrintFonts::LoadPrintFonts(folder.path());
    QCOMPARE(loaded.description(PrintFonts::Body), body);
    QCOMPARE(loaded.font(PrintFonts::Body).family(), "AR PL UMing CN");
    // Roles that were not touched keep their defaults through the save and load.
    QCOMPARE(loaded.description(PrintFonts::Remark),
             PrintFonts::defaultDescription(PrintFonts::Remark));
}

void PrintFontsTest::damagedFileFallsBackLineByLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("faces");
    // A valid line with thirteen numeric fields and then a face; the rows use it to show which
    // lines are taken.
    const QByteArray good = "-20,0,0,0,700,0,0,0,134,3,2,1,49,Custom Face";
    // Expected faces are in role order 0 to 3. Any line that fails gives its role the default
    // face.
    QTest::newRow("empty file") << QByteArray() << QStringList{"楷体", "黑体", "宋体", "楷体"};
    QTest::newRow("one line") << good + "\r\n"
                              << QStringList{"Custom Face", "黑体", "宋体", "楷体"};
    // A bare LF also ends a line, so both lines are taken.
    QTest::newRow("LF only") << good + "\n" + good + "\n"
                             << QStringList{"Custom Face", "Custom Face", "宋体", "楷体"};
    // The bad first line does not shift the next one: the second line still goes to role 1.
    QTest::newRow("too few fields") << "-20,0,0,0,700\r\n" + good + "\r\n"
                                    << QStringList{"楷体", "Custom Face", "宋体", "楷体"};
    QTest::newRow("letters in a number") << good + "\r\n-2x,0,0,0,400,0,0,0,134,3,2,1,49,Bad\r\n"
                                         << QStringList{"Custom Face", "黑体", "宋体", "楷体"};
    QTest::newRow("no face name") << QByteArray("-20,0,0,0,700,0,0,0,134,3,2,1,49,\r\n")
                                  << QStringList{"楷体", "黑体", "宋体", "楷体"};
    // 31 bytes is the longest face name that is accepted; the next row shows that 32 bytes rejects
    // the line.
    QTest::newRow("face name of 31 bytes")
        << "-20,0,0,0,700,0,0,0,134,3,2,1,49," + QByteArray(31, 'F') + "\r\n"
        << QStringList{QString(31, 'F'), "黑体", "宋体", "楷体"};
    QTest::newRow("face name of 32 bytes")
        << "-20,0,0,0,700,0,0,0,134,3,2,1,49," + QByteArray(32, 'F') + "\r\n" + good + "\r\n"
        << QStringList{"楷体", "Custom Face", "宋体", "楷体"};
    // 4 << 20 is 4194304 bytes of face name, rejected like any name over 31 bytes.
    QTest::newRow("face name of megabytes")
        << "-20,0,0,0,700,0,0,0,134,3,2,1,49," + QByteArray(4 << 20, 'F') + "\r\n"
        << QStringList{"楷体", "黑体", "宋体", "楷体"};
    // The length 10 is passed so that the embedded zero byte is kept instead of ending the string.
    QTest::newRow("binary noise") << QByteArray("\xff\xfe\x00\x01,,,,\r\n", 10)
                                  << QStringList{"楷体", "黑体", "宋体", "楷体"};
}

void PrintFontsTest::damagedFileFallsBackLineByLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, faces);
    ProgramFolderFixture folder;
    writeAll(folder.filePath("FontSet.ini"), content);
    const PrintFonts fonts = PrintFonts::LoadPrintFonts(folder.path());
    QStringList loaded;
    for (int role = 0; role < PrintFonts::RoleCount; ++role)
        loaded << fonts.description(PrintFonts::Role(role)).faceName;
    QCOMPARE(loaded, faces);
    // Loading never repairs a damaged file: the content written stays exactly as it was.
    QCOMPARE(fileBytes(folder.filePath("FontSet.ini")), content);
}

void PrintFontsTest::sizesAreKeptInSaneRanges()
{
    const auto d =
        FontDescription::parse(u"-2147483648,99999999999,0,0,-5,0,0,0,134,3,2,1,49,宋体");
    QVERIFY(d);
    // Out-of-range values are clamped, not rejected: -2147483648 becomes -1000, the width
    // 99999999999, beyond a 32-bit int, becomes 1000, and the weight -5 becomes 0.
    QCOMPARE(d->height, -1000);
    QCOMPARE(d->width, 1000);
    QCOMPARE(d->weight, 0);
    const auto heavy =
        FontDescription::parse(u"2147483647,0,0,0,2147483647,0,0,0,134,3,2,1,49,宋体");
    QVERIFY(heavy);
    QCOMPARE(heavy->height, 1000);
    QCOMPARE(heavy->weight, 1000);
    // Because the height is clamped, the built font's pixel size stays at 1000 or below.
    QVERIFY(heavy->toFont().pixelSize() <= 1000);
}

void PrintFontsTest::byteFieldsKeepTheirLowBits()
{
    // Blanks around the numbers are allowed. The face name is everything after the thirteenth
    // comma, with commas and blanks kept.
    const auto d = FontDescription::parse(u" -16, 0,0,0, 700,257,-1,2,390,3,2,1,49,宋体, 粗");
    QVERIFY(d);
    QCOMPARE(d->height, -16);
    QCOMPARE(d->weight, 700);
    // Byte fields keep only their low eight bits: 257 gives 1, -1 gives 255, and 390 - 256 gives
    // the charSet 134.
    QCOMPARE(d->italic, 1);
    QCOMPARE(d->underline, 255);
    QCOMPARE(d->strikeOut, 2);
    QCOMPARE(d->charSet, 134);
    QCOMPARE(d->faceName, "宋体, 粗");
    // toLine writes the reduced values and drops the blanks that parsing allowed.
    QCOMPARE(d->toLine(), "-16,0,0,0,700,1,255,2,134,3,2,1,49,宋体, 粗");
}

void PrintFontsTest::fontsTakeHeightWeightAndEffects()
{
    const auto d = FontDescription::parse(u"-30,0,0,0,700,1,1,1,134,3,2,1,49,黑体");
    QVERIFY(d);
    const QFont font = d->toFont();
    // The height -30 becomes pixel size 30, weight 700 maps to QFont::Bold, and each nonzero flag
    // turns its effect on.
    QCOMPARE(font.pixelSize(), 30);
    QCOMPARE(font.weight(), QFont::Bold);
    QVERIFY(font.italic());
    QVERIFY(font.underline());
    QVERIFY(font.strikeOut());
}

void PrintFontsTest::windowsFaceNamesReachCjkFonts()
{
    const QStringList expected = {"AR PL UKai CN", "WenQuanYi Zen Hei", "AR PL UMing CN"};
    const PrintFonts fonts;
    const PrintFonts::Role roles[] = {PrintFonts::Body, PrintFonts::Title, PrintFonts::Caption};
    for (int i = 0; i < 3; ++i)
        QCOMPARE(QFontInfo(fonts.font(roles[i])).family(), expected[i]);
}

QTEST_MAIN(PrintFontsTest)
#include "tst_printfonts.moc"
