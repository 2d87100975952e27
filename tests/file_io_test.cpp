#include "platform/file_io.h"
#include "support/transfer_rig.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(WriteFileSafely, AShortWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("PrintOut.bmp");
    WriteFile(path, QByteArray(100, 'a'));
    std::optional<QString> failure;
    {
        const FileSizeLimit full(1000);
        failure = platform::WriteFileSafely(path, QByteArray(5000, 'b'));
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(*failure, "Unknown error");
    EXPECT_FALSE(failure->isEmpty());
    EXPECT_EQ(ReadFile(path), QByteArray(100, 'a'));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"PrintOut.bmp"});
}

TEST(WriteFileSafely, ReplacesTheWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tolvane.ini");
    WriteFile(path, QByteArray(5000, 'a'));
    EXPECT_FALSE(platform::WriteFileSafely(path, "short").has_value());
    EXPECT_EQ(ReadFile(path), "short");
    EXPECT_TRUE(platform::WriteFileSafely(dir.filePath("missing/x"), "x").has_value());
}

}  // namespace
