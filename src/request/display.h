#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <functional>

namespace request {

// The status words, one for each kind of request; the window makes room for the widest.
inline constexpr const char* kStatusReceiving = "Receiving...";
inline constexpr const char* kStatusLoadRequest = "Load Req...";
inline constexpr const char* kStatusSending = "Sending...";
inline constexpr const char* kStatusPrinting = "Printing...";
inline constexpr std::array kStatusWords{kStatusReceiving, kStatusLoadRequest, kStatusSending,
                                         kStatusPrinting};

// The six detail boxes of the main window's "Program Details" frame.
enum class Detail { Filename, Filepath, FileLength, ProgramLength, StartAddr, EndAddr };

// What the main window shows of the current transfer: the detail boxes, the program
// info text, the status word and the progress bar. Transfers write here; the window
// mirrors every change through `changed`. Setting what already stands is no change: a
// request begins at every byte that is no command, and each resets what stands reset.
class Display {
public:
    enum class Field {
        Detail,
        ProgramInfoReplaced,
        ProgramInfoAppended,
        Status,
        Progress,
        Outcome
    };
    // field, the detail concerned (Detail only), the appended text (ProgramInfoAppended only)
    using ChangeHook = std::function<void(Field, request::Detail, const QString&)>;

    void setChangeHook(ChangeHook hook) { changed_ = std::move(hook); }

    void ResetDetails();
    void ShowNameDump(const QByteArray& name);
    void AppendDumpLine(int address, quint8 value);
    // The dump lines of bytes, the first at address, as one change.
    void AppendDumpLines(int address, QByteArrayView bytes);
    void ClearProgramInfo();

    void setDetail(Detail which, const QString& text);
    const QString& detail(Detail which) const { return details_[static_cast<int>(which)]; }
    const QString& programInfo() const { return programInfo_; }

    void setStatus(const QString& text);
    const QString& status() const { return status_; }

    // One line about how the last transfer ended: what was saved or sent, where and how
    // many bytes, or why not. It stays until the next request for a program begins (a
    // printer line leaves it, as it leaves the details).
    void setOutcome(const QString& text);
    const QString& outcome() const { return outcome_; }

    // The progress bar: whole numbers of bytes. It only shows what the transfers tell it:
    // a value outside [min, max] is shown at the nearer end, and a maximum that is not
    // above the minimum (a bar with no room for progress) is not taken.
    void setProgressMin(int value);
    void setProgressMax(int value);
    void setProgressValue(int value);
    int progressMin() const { return progressMin_; }
    int progressMax() const { return progressMax_; }
    int progressValue() const { return progressValue_; }

private:
    // No text is made for a change that carries none: the progress moves at every byte.
    void notify(Field field, Detail which = Detail::Filename);
    void notify(Field field, Detail which, const QString& text);

    std::array<QString, 6> details_;
    QString programInfo_;
    QString status_;
    QString outcome_;
    int progressMin_ = 0;
    int progressMax_ = 100;
    int progressValue_ = 0;
    // The details, the program info and the progress bar stand as ResetDetails leaves them.
    bool detailsReset_ = false;
    ChangeHook changed_;
};

// "Filename: " and each byte as two upper-case hex digits and a space, then CR LF.
QString NameDumpText(const QByteArray& name);
// The address in decimal, "=", the value as two upper-case hex digits, then CR LF.
QString DumpLineText(int address, quint8 value);

}  // namespace request
