// One Tolvane per user and display: a later start hands its files to the running one over
// a local socket in the user's runtime directory (a temporary one per test: several test
// suites run on this machine at once).
#include "app/single_instance.h"
#include "support/fakes.h"
#include "support/transfer_rig.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        return env;
    }
    // The name a start on the offscreen platform answers on, in this test's runtime folder.
    QString SocketName() const
    {
        return app::InstanceSocketName("offscreen", "offscreen", runtime.path(),
                                       qEnvironmentVariable("USER"));
    }
    // A start of the real program (a copy in a folder of its own, which keeps its settings
    // there), run to its end while this process serves its own events.
    struct Ended {
        int code = -1;
        QString err;
    };
    Ended RunToEnd(const QStringList& arguments)
    {
        QProcess run;
        run.setProcessEnvironment(Environment());
        run.setWorkingDirectory(work.path());
        run.start(Program(), arguments);
        const bool ended =
            ProcessEventsUntil([&] { return run.state() == QProcess::NotRunning; }, 20000);
        if (!ended) {
            run.kill();
            run.waitForFinished();
        }
        return {ended && run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1,
                QString::fromLocal8Bit(run.readAllStandardError())};
    }
    QString Program()
    {
        const QString program = programDir.filePath("tolvane");
        if (!QFile::exists(program)) QFile::copy(TOLVANE_PROGRAM, program);
        return program;
    }
    // Starts the real program and waits until its link is up: it has passed the point
    // where a later start would hand over.
    void StartFirst(QProcess& first)
    {
        first.setProcessEnvironment(Environment());
        first.setReadChannel(QProcess::StandardError);
        first.start(Program(), {"--port", work.filePath("ttyNONE")});
        QString err;
        while (!err.contains("not present") && first.waitForReadyRead(20000))
            err += QString::fromLocal8Bit(first.readAllStandardError());
        ASSERT_TRUE(err.contains("not present")) << err.toStdString();
    }

    QTemporaryDir runtime;
    QTemporaryDir work;
    QTemporaryDir programDir;
};

// The files of a later start reach the running one as absolute names, byte for byte; a
// start without files asks it to come to the front. The later start ends at once with
// status 0 and never opens the serial port (it would report the link's state).
TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesToTheRunningOne)
{
    app::SingleInstance running(SocketName());
    ASSERT_EQ(running.Start({}).role, app::SingleInstance::Role::First);
    QList<QList<QByteArray>> handed;
    running.setHandler([&](const QList<QByteArray>& files) { handed << files; });

    const QByteArray here = QFile::encodeName(work.path());
    const struct {
        QStringList arguments;
        QList<QByteArray> files;
    } cases[] = {
        {{"GAME.P", "/zx/PONG.P81"}, {here + "/GAME.P", "/zx/PONG.P81"}},
        {{"-style", "Fusion", "--port", "/dev/ttyS9", "--", "-dash.o"}, {here + "/-dash.o"}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        handed.clear();
        const Ended later = RunToEnd(c.arguments);
        EXPECT_EQ(later.code, 0) << later.err.toStdString();
        EXPECT_FALSE(later.err.contains("tolvane: ")) << later.err.toStdString();
        EXPECT_EQ(handed, QList<QList<QByteArray>>{c.files});
    }
}

// The first start answers later ones; one killed without a chance to clean up leaves its
// lock and socket behind, and the next start takes them over rather than waiting on them.
TEST_F(SingleInstanceTest, TheRealProgramAnswersAndOneKilledLeavesNothingInTheWay)
{
    QProcess killed;
    StartFirst(killed);
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(20000));
    ASSERT_TRUE(QFile::exists(SocketName()));

    QProcess first;
    StartFirst(first);
    QProcess later;
    later.setProcessEnvironment(Environment());
    later.start(Program(), {"GAME.P"});
    ASSERT_TRUE(later.waitForFinished(20000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    EXPECT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitCode(), 0);
}

// A running start that holds the lock but does not answer: the later start says so and
// fails, rather than open the link a second time.
TEST_F(SingleInstanceTest, ARunningStartThatDoesNotAnswerIsReported)
{
    QLockFile held(SocketName() + ".lock");
    ASSERT_TRUE(held.tryLock(0));
    const Ended later = RunToEnd({"GAME.P"});
    EXPECT_EQ(later.code, 1);
    EXPECT_TRUE(later.err.contains("tolvane: the Tolvane that runs on this display (" +
                                   SocketName() + ") does not answer"))
        << later.err.toStdString();
    EXPECT_FALSE(later.err.contains("not present")) << "it opened the link";
}

// Two screens of one X server are one display; other X servers and the other platforms
// are displays of their own.
TEST(SingleInstance, OneDisplayIsOneName)
{
    const struct {
        QString platform;
        QString display;
        QString name;
    } cases[] = {
        {"xcb", ":0", "/run/user/7/tolvane-xcb-_0"},
        {"xcb", ":0.1", "/run/user/7/tolvane-xcb-_0"},
        {"xcb", "host:10.0", "/run/user/7/tolvane-xcb-host_10"},
        {"offscreen", "", "/run/user/7/tolvane-offscreen-offscreen"},
    };
    for (const auto& c : cases) {
        const QString display = app::DisplayName(
            c.platform, c.display.isEmpty() ? std::nullopt : std::optional<QString>(c.display));
        EXPECT_EQ(app::InstanceSocketName(c.platform, display, "/run/user/7", "ann"), c.name)
            << c.display.toStdString();
    }
    // Without a runtime directory the name carries the user's.
    EXPECT_EQ(app::InstanceSocketName("xcb", ":0", "", "ann"), "tolvane-xcb-_0-ann");
}

}  // namespace
