#include "viewer/compile_command.h"
#include "zx81/program_details.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Compiled {
    int code = -1;
    QString err;
};

class CompileCommand : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QString Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    }

    Compiled Compile(const QStringList& arguments) const
    {
        QList<QByteArray> list;
        for (const QString& argument : arguments) list << QFile::encodeName(argument);
        QBuffer err;
        err.open(QIODevice::WriteOnly);
        Compiled run;
        run.code = viewer::RunCompileCommand(list, err);
        run.err = QString::fromUtf8(err.data());
        return run;
    }

    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir_;
};

const QByteArray kSource = "File: HELLO.P\nMachine: ZX81\n\n  10 PRINT \"HELLO\"\n  20 GOTO 10\n";

TEST_F(CompileCommand, WritesTheProgramItsListingShows)
{
    const QString source = Write("hello.txt", kSource);
    const QString output = Path("hello.p81");
    const Compiled run =
        Compile({"--compile", source, "-o", output, "--name", "greeting", "--run", "20"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty());
    const zx81::ProgramReport report = zx81::ReadProgram(Read(output), {zx81::Machine::Zx81, true});
    ASSERT_TRUE(report.failure.isEmpty()) << report.failure.toStdString();
    EXPECT_EQ(zx81::NameText(*report.details.cassetteName, zx81::TextForm::Ascii), "GREETING");
    EXPECT_EQ(report.details.startLine, 20);
    ASSERT_EQ(report.listing.lines.size(), 2u);
    EXPECT_EQ(zx81::LineText(report.listing.lines[0], zx81::TextForm::Unicode),
              "  10 PRINT \"HELLO\"");
    EXPECT_EQ(zx81::LineText(report.listing.lines[1], zx81::TextForm::Unicode), "  20 GOTO 10");

    // Without --name the cassette name is the output's base name in capitals.
    ASSERT_EQ(Compile({"--compile", source, "--output", Path("pong.p81")}).code, 0);
    const zx81::ProgramReport named =
        zx81::ReadProgram(Read(Path("pong.p81")), {zx81::Machine::Zx81, true});
    EXPECT_EQ(zx81::NameText(*named.details.cassetteName, zx81::TextForm::Ascii), "PONG");
}

TEST_F(CompileCommand, AFaultLeavesNoFileBehind)
{
    const QString source = Write("bad.txt", "  10 PRINT \"A\"\n  20 LET A=2E38\n");
    const Compiled run = Compile({"--compile", source, "-o", Path("bad.p")});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(source + ":2:12: a number the ZX81 cannot hold"))
        << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(Path("bad.p")));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"bad.txt"});

    // An old file of that name stays as it was.
    const QString old = Write("old.p", "old bytes");
    EXPECT_EQ(Compile({"--compile", source, "-o", old}).code, 1);
    EXPECT_EQ(Read(old), "old bytes");
}

TEST_F(CompileCommand, SaysWhatItPutInOrder)
{
    const QString source = Write("order.txt", "  20 STOP\n  10 CLS\n  10 REM\n");
    const Compiled run = Compile({"--compile", source, "-o", Path("order.o")});
    ASSERT_EQ(run.code, 0);
    EXPECT_TRUE(run.err.contains(source + ":line 2: line 10 comes after line 20"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(source + ":line 3: line 10 again")) << run.err.toStdString();
    const zx81::ProgramReport report =
        zx81::ReadProgram(Read(Path("order.o")), {zx81::Machine::Zx80, false});
    ASSERT_EQ(report.listing.lines.size(), 2u);
    EXPECT_EQ(zx81::LineText(report.listing.lines[0], zx81::TextForm::Ascii), "  10 REM ");
}

TEST_F(CompileCommand, WrongArgumentsEndWithStatus2)
{
    const QString source = Write("s.txt", kSource);
    const struct {
        QStringList arguments;
        const char* says;
    } cases[] = {
        {{"--compile", source}, "needs an output file"},
        {{"--compile", source, "-o", Path("x.txt")}, "the output's extension names the machine"},
        {{"--compile", source, "-o", Path("x.o"), "--run", "10"}, "--run is for ZX81 programs"},
        {{"--compile", source, "-o", Path("x.p"), "--run", "ten"}, "--run needs a line number"},
        {{"--compile", source, "-o", Path("x.p"), "--list"},
         "--list cannot be used with --compile"},
    };
    for (const auto& c : cases) {
        const Compiled run = Compile(c.arguments);
        EXPECT_EQ(run.code, 2) << c.says;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.says))) << run.err.toStdString();
    }
    EXPECT_EQ(Compile({"--compile", source, "-o", Path("x.p"), "--run", "30"}).code, 1);
    EXPECT_EQ(Compile({"--compile", Path("missing.txt"), "-o", Path("x.p")}).code, 1);
    EXPECT_EQ(Compile({"--compile", Write("none.txt", "no lines\n"), "-o", Path("x.p")}).code, 1);
    EXPECT_FALSE(QFile::exists(Path("x.p")));
}

// The program itself compiles with no display at all.
TEST_F(CompileCommand, TheProgramCompilesWithoutADisplay)
{
    const QString source = Write("hello.txt", kSource);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(TOLVANE_PROGRAM, {"--compile", source, "-o", Path("HELLO.P")});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(Path("HELLO.P")));
}

}  // namespace
