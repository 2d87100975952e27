#include "request/display.h"

#include <gtest/gtest.h>

#include <functional>

using request::Detail;
using request::Display;

TEST(Display, NameDumpShowsEveryByteAsTwoUpperCaseHexDigits)
{
    EXPECT_EQ(request::NameDumpText(QByteArray("\x26\xA7", 2)), "Filename: 26 A7 \r\n");
    EXPECT_EQ(request::NameDumpText(QByteArray("\x05", 1)), "Filename: 05 \r\n");
    EXPECT_EQ(request::DumpLineText(16393, 0), "16393=00\r\n");
    EXPECT_EQ(request::DumpLineText(16404, 0xAB), "16404=AB\r\n");
}

// Every byte and the addresses at the edges of their widths, negative ones too: the text is
// the toolkit's decimal number and two upper-case hex digits, as it always was.
TEST(Display, DumpTextHasTheSameCharactersForEveryByteAndAddress)
{
    const struct {
        int address;
        quint8 value;
        const char* line;
    } cases[] = {
        {0, 0x00, "0=00\r\n"},
        {9, 0x09, "9=09\r\n"},
        {10, 0x0A, "10=0A\r\n"},
        {16384, 0x0F, "16384=0F\r\n"},
        {32767, 0x10, "32767=10\r\n"},
        {99999, 0x7F, "99999=7F\r\n"},
        {100000, 0x80, "100000=80\r\n"},
        {-1, 0x9F, "-1=9F\r\n"},
        {2147483647, 0xA0, "2147483647=A0\r\n"},
        {-2147483647 - 1, 0xFF, "-2147483648=FF\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(request::DumpLineText(c.address, c.value), c.line);

    QByteArray name;
    QString nameLine = QStringLiteral("Filename: ");
    for (int value = 0; value < 256; ++value) {
        const QString hex = QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(request::DumpLineText(16393 + value, static_cast<quint8>(value)),
                  QString::number(16393 + value) + u'=' + hex + QStringLiteral("\r\n"));
        name.append(static_cast<char>(value));
        nameLine += hex + u' ';
    }
    EXPECT_EQ(request::NameDumpText(name), nameLine + QStringLiteral("\r\n"));
    EXPECT_EQ(request::NameDumpText({}), "Filename: \r\n");

    // The program info text is the name's line and then each byte's, however many.
    Display display;
    display.ShowNameDump(QByteArray("\x26\xA7", 2));
    QString expected = request::NameDumpText(QByteArray("\x26\xA7", 2));
    for (int i = 0; i < 2000; ++i) {
        display.AppendDumpLine(16393 + i, static_cast<quint8>(i * 7));
        expected += request::DumpLineText(16393 + i, static_cast<quint8>(i * 7));
    }
    EXPECT_EQ(display.programInfo(), expected);

    // Lines appended together are the same text, told to the window as one change.
    Display together;
    together.ShowNameDump(QByteArray("\x26\xA7", 2));
    QString told;
    together.setChangeHook([&told](Display::Field field, Detail, const QString& text) {
        if (field == Display::Field::ProgramInfoAppended) told += text;
    });
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i) bytes += static_cast<char>(i * 7);
    together.AppendDumpLines(16393, bytes.first(1500));
    together.AppendDumpLines(16393 + 1500, bytes.sliced(1500));
    together.AppendDumpLines(0, {});
    EXPECT_EQ(together.programInfo(), expected);
    EXPECT_EQ(told, expected.mid(request::NameDumpText(QByteArray("\x26\xA7", 2)).size()));
}

TEST(Display, ResetDetailsKeepsThePathAndRestartsTheProgressBar)
{
    Display display;
    for (Detail d : {Detail::Filename, Detail::Filepath, Detail::FileLength, Detail::ProgramLength,
                     Detail::StartAddr, Detail::EndAddr})
        display.setDetail(d, "x");
    display.ShowNameDump(QByteArray("\xA6", 1));
    display.AppendDumpLine(16393, 0);
    display.setProgressMax(600);
    display.setProgressValue(300);
    ASSERT_EQ(display.progressValue(), 300);

    display.ResetDetails();

    EXPECT_EQ(display.detail(Detail::Filepath), "x");
    for (Detail d : {Detail::Filename, Detail::FileLength, Detail::ProgramLength, Detail::StartAddr,
                     Detail::EndAddr})
        EXPECT_TRUE(display.detail(d).isEmpty());
    EXPECT_TRUE(display.programInfo().isEmpty());
    EXPECT_EQ(display.progressMin(), 0);
    EXPECT_EQ(display.progressMax(), 13);
    EXPECT_EQ(display.progressValue(), 0);
}

// The bar shows what it is told and decides nothing: a value past an end is shown there.
TEST(Display, ProgressValueOutsideTheRangeIsShownAtItsEnd)
{
    Display display;
    display.ResetDetails();
    display.setProgressValue(14);
    EXPECT_EQ(display.progressValue(), 13);
    display.setProgressValue(-1);
    EXPECT_EQ(display.progressValue(), 0);
}

// A received E_LINE below the image's start would give the bar a maximum below its
// minimum: refused, so that the end of the request can still set the bar to 0.
TEST(Display, ProgressMaximumNotAboveTheMinimumIsRefused)
{
    for (int maximum : {0, -5704}) {
        Display display;
        display.ResetDetails();
        display.setProgressValue(13);
        display.setProgressMax(maximum);
        EXPECT_EQ(display.progressMax(), 13) << maximum;
        display.setProgressValue(0);
        EXPECT_EQ(display.progressValue(), 0) << maximum;
    }
}

// A reset follows every change since the last, whichever it was, and tells the window of
// each field it changes; what is set as it already stands tells nothing.
TEST(Display, EveryChangeIsResetAndOnlyChangesAreTold)
{
    const struct {
        const char* change;
        std::function<void(Display&)> make;
    } changes[] = {
        {"a detail", [](Display& d) { d.setDetail(Detail::EndAddr, "16509"); }},
        {"the name dump", [](Display& d) { d.ShowNameDump("\xB5"); }},
        {"a dump line", [](Display& d) { d.AppendDumpLine(16393, 0); }},
        {"the minimum", [](Display& d) { d.setProgressMin(-3); }},
        {"the maximum", [](Display& d) { d.setProgressMax(200); }},
        {"the value", [](Display& d) { d.setProgressValue(7); }},
    };
    for (const auto& c : changes) {
        Display display;
        display.ResetDetails();
        int told = 0;
        display.setChangeHook([&told](Display::Field, Detail, const QString&) { ++told; });
        display.ResetDetails();
        display.setOutcome(QString());
        display.setStatus(QString());
        display.setDetail(Detail::Filename, QString());
        display.setProgressValue(0);
        EXPECT_EQ(told, 0) << c.change;

        c.make(display);
        EXPECT_EQ(told, 1) << c.change;
        told = 0;
        display.ResetDetails();
        EXPECT_GE(told, 1) << c.change;
        EXPECT_TRUE(display.detail(Detail::EndAddr).isEmpty()) << c.change;
        EXPECT_TRUE(display.programInfo().isEmpty()) << c.change;
        EXPECT_EQ(display.progressMin(), 0) << c.change;
        EXPECT_EQ(display.progressMax(), 13) << c.change;
        EXPECT_EQ(display.progressValue(), 0) << c.change;
    }
}
