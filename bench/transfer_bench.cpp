#include "bench_program.h"
#include "port/event_pump.h"
#include "request/display.h"
#include "request/protocol.h"
#include "request/request_start.h"
#include "support/fakes.h"
#include "transfer/transfers.h"
#include "zx81/charset.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

constexpr double kLineBytesPerSecond = 960;  // 9600 baud, 10 bits a byte

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The request as the dispatcher starts it for command.
void StartRequest(Rig& rig, unsigned char command)
{
    QByteArray buffer(1, static_cast<char>(command));
    request::BeginRequest(rig.context, buffer);
}

// A 16,000-byte ZX81 program saved and loaded again over a 9600-baud line, the PC side
// yielding to the real event loop after every byte. wall_over_line is the time taken
// against the time the bytes need on the line (at most 1.02 is the aim); cpu_share the
// processor time against the time taken (at most 0.10).
void SaveAndLoadOverTheLine(benchmark::State& state)
{
    const QByteArray name = zx81::EncodeZX81Name("PONG");
    const QByteArray image = BenchZx81Program(16000);
    for (auto _ : state) {
        QTemporaryDir dir;
        Rig rig(SimulatedPeer::Pacing::RealTime);
        rig.settings.DefaultPath = dir.path() + u'/';
        rig.context.yield = port::YieldToEventLoop;

        const double cpuStart = ProcessCpuSeconds();
        const double wallStart = rig.peer.nowMs();

        StartRequest(rig, request::kSaveCommand);
        rig.peer.send(name + image);
        QByteArray buffer;
        transfer::ReceiveZX81Program(rig.context, buffer);
        const double saveEnd = rig.peer.nowMs();

        StartRequest(rig, request::kLoadCommand);
        rig.peer.send(name);
        transfer::SendZX81Program(rig.context, buffer, QString(), rig.state.ZX81Format);

        const double wallEnd = std::max(rig.peer.nowMs(), rig.peer.writtenCompleteAtMs());
        const double cpu = ProcessCpuSeconds() - cpuStart;

        QFile saved(rig.settings.DefaultPath + "PONG.P81");
        if (!saved.open(QIODevice::ReadOnly) || saved.readAll() != name + image ||
            rig.peer.written() != name + image || !rig.messages.shown.empty()) {
            state.SkipWithError("the program did not make the round trip intact");
            return;
        }
        const double wall = (wallEnd - wallStart) / 1000;
        const double lineBytes = 2.0 * (name.size() + image.size()) + name.size();
        state.SetIterationTime(wall);
        state.counters["wall_over_line"] = wall / (lineBytes / kLineBytesPerSecond);
        state.counters["cpu_share"] = cpu / wall;
        // The two halves apart, for finding where time goes.
        state.counters["save_over_line"] =
            (saveEnd - wallStart) / 1000 / ((name.size() + image.size()) / kLineBytesPerSecond);
        state.counters["load_over_line"] =
            (wallEnd - saveEnd) / 1000 / ((2.0 * name.size() + image.size()) / kLineBytesPerSecond);
    }
}

}  // namespace

BENCHMARK(SaveAndLoadOverTheLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The requests that look at a folder rather than read a file it names, in a folder of 40
// programs, the machine's bytes all there at once: a LOAD of a name that no extension
// finds (the dialog then cancelled), a LOAD "" in PC File Path mode, which lists the folder
// and sends the listing, and bytes that are no command, each of which begins a
// request.
void RequestsOfAFolder(benchmark::State& state)
{
    // A folder whose whole path the listing can write in ZX81 characters.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/LISTING-XXXXXX"));
    QDir(dir.path()).mkdir(QStringLiteral("GAMES"));
    for (int i = 0; i < 40; ++i) {
        QFile program(dir.filePath(QStringLiteral("GAMES/GAME%1.P81").arg(i)));
        if (!program.open(QIODevice::WriteOnly) ||
            program.write(zx81::EncodeZX81Name("GAME") + BenchZx81Program(300)) <= 0) {
            state.SkipWithError("the folder could not be made");
            return;
        }
    }
    const int request = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Rig rig;
        rig.settings.DefaultPath = dir.path() + QStringLiteral("/GAMES/");
        rig.settings.PcPathMode = request == 1 ? 1 : 0;
        QByteArray buffer;
        if (request == 2) {
            rig.peer.setDtr(true);
            rig.peer.send(QByteArray(256, static_cast<char>(0x55)));
            buffer = rig.peer.readAll();
            while (!buffer.isEmpty()) request::BeginRequest(rig.context, buffer);
            continue;
        }
        StartRequest(rig, request::kLoadCommand);
        rig.peer.send(zx81::EncodeZX81Name(request == 0 ? "NOSUCH" : "../GAMES/"));
        transfer::SendZX81Program(rig.context, buffer, QString(), rig.state.ZX81Format);
        if (request == 1 && rig.peer.written().size() < 400) {
            state.SkipWithError(qPrintable(rig.display.outcome()));
            return;
        }
    }
}
BENCHMARK(RequestsOfAFolder)
    ->ArgName("missing_name_listing_no_command")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);
