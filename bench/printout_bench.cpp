#include "port/qt_serial_port.h"
#include "printer/bitmap.h"
#include "printer/frm_printout.h"
#include "printer/printing.h"
#include "printer/printout_file.h"
#include "support/fakes.h"
#include "support/pty.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long StatusKb(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return 0;
}

void ResetPeakRss()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

QByteArray Printout(qint64 lines)
{
    QByteArray file = *printer::PrintoutHeader(lines * 8);
    for (qint64 i = 0; i < lines; ++i) file += printer::PrintBand(QByteArray(256, char(i)));
    return file;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) std::abort();
}

}  // namespace

// One printed line at a printout of state.range(0) lines: the whole file read and written
// anew, then the Printer Output window (shown) reloaded and repainted.
void BM_PrintedLine(benchmark::State& state)
{
    const qint64 lines = state.range(0);
    QTemporaryDir dir;
    Rig rig;
    rig.settings.DefaultPath = dir.path() + QDir::separator();
    const QString path = printer::PrintoutPath(rig.settings.DefaultPath);
    const QByteArray start = Printout(lines);
    WriteFile(path, start);

    printer::PrintoutWindow window(rig.context);
    rig.context.loadPrintout = [&] { window.LoadPrintout(); };
    window.ShowBeside([](const QSize& own) { return QRect(QPoint(400 - own.width(), 100), own); });
    QCoreApplication::processEvents();

    QByteArray line(256, '\0');
    for (int i = 0; i < 256; i += 3) line[i] = char(0xA5);

    const long rssBefore = StatusKb("VmRSS");
    ResetPeakRss();
    qint64 added = 0;
    for (auto _ : state) {
        printer::AddToBitmap(rig.context, line);
        // Keep the printout at its size: start again from it now and then.
        if (++added == 64) {
            state.PauseTiming();
            WriteFile(path, start);
            added = 0;
            state.ResumeTiming();
        }
    }
    const double peakGrowth = double(StatusKb("VmHWM") - rssBefore) * 1024;
    if (!rig.messages.shown.empty()) state.SkipWithError("a line was not added");
    state.counters["file_bytes"] = double(start.size());
    state.counters["peak_rss_growth_bytes"] = peakGrowth;
    state.counters["growth_per_file_byte"] = peakGrowth / double(start.size());
}
BENCHMARK(BM_PrintedLine)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// A printer line whose header never comes, on a real serial device: the wait gives up
// after one to two seconds of silence. Its processor time shows whether it spins.
void BM_PrintingWaitsOutASilentLink(benchmark::State& state)
{
    Pty pty;
    port::QtSerialPort port(pty.deviceName());
    if (!pty.ok() || !port.open()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    Rig rig;
    request::Context context = ContextOnPort(rig, port);
    for (auto _ : state) {
        QByteArray buffer("\x31\x1B", 2);
        printer::Printing(context, buffer);
    }
}
BENCHMARK(BM_PrintingWaitsOutASilentLink)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
