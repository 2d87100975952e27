#include "viewer/list_command.h"

#include "viewer/listing_page.h"
#include "viewer/read_program_file.h"

#include <QFile>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace viewer {

namespace {

const QString kListOption = QStringLiteral("--list");
const QString kAsciiOption = QStringLiteral("--ascii");

void Write(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

#ifdef Q_OS_WIN
// The program is built for the window system: started from a console it writes there only
// once it has joined that console. Output sent to a file or a pipe needs nothing.
void JoinParentConsole()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
}
#endif

}  // namespace

std::optional<int> RunListCommand(const QStringList& arguments, QIODevice& out, QIODevice& err)
{
    if (!arguments.contains(kListOption)) return std::nullopt;
    bool ascii = false;
    QStringList files;
    for (const QString& argument : arguments) {
        if (argument == kListOption) continue;
        if (argument == kAsciiOption) {
            ascii = true;
        } else if (argument.startsWith(u'-') && argument.size() > 1) {
            Write(err, QStringLiteral("tolvane: %1 cannot be used with --list\n").arg(argument));
            return 2;
        } else {
            files << argument;
        }
    }
    if (files.isEmpty()) {
        Write(err, QStringLiteral("Usage: tolvane --list [--ascii] FILE...\n"));
        return 2;
    }

    int exitCode = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files[i];
        const zx81::ProgramReport report = ReadProgramFile(file);
        const QString& reason = report.failure;
        if (report.imageRead) {
            if (i > 0) Write(out, QStringLiteral("\n"));
            Write(out, ListingFileText(file, report,
                                       ascii ? zx81::TextForm::Ascii : zx81::TextForm::Unicode));
        }
        if (!reason.isEmpty()) {
            Write(err, QStringLiteral("tolvane: %1: %2\n").arg(file, reason));
            exitCode = 1;
        }
    }
    return exitCode;
}

std::optional<int> RunListCommand(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (!arguments.contains(kListOption)) return std::nullopt;
#ifdef Q_OS_WIN
    JoinParentConsole();
#endif
    QFile out;
    QFile err;
    out.open(stdout, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return RunListCommand(arguments, out, err);
}

}  // namespace viewer
