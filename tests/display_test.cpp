#include "request/display.h"

#include <gtest/gtest.h>

using request::Detail;
using request::Display;

TEST(Display, NameDumpShowsEveryByteAsTwoUpperCaseHexDigits)
{
    EXPECT_EQ(request::NameDumpText(QByteArray("\x26\xA7", 2)), "Filename: 26 A7 \r\n");
    EXPECT_EQ(request::NameDumpText(QByteArray("\x05", 1)), "Filename: 05 \r\n");
    EXPECT_EQ(request::DumpLineText(16393, 0), "16393=00\r\n");
    EXPECT_EQ(request::DumpLineText(16404, 0xAB), "16404=AB\r\n");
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
