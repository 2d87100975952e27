#pragma once

#include "request/context.h"
#include "request/display.h"
#include "request/link_hold.h"
#include "support/qt_print.h"
#include "support/simulated_peer.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Answers file dialogs from a queue: each run() takes the next answer ("" cancels).
class FakeDialogs : public request::FileDialogs {
public:
    void answer(const QString& path) { answers_.push_back(path); }
    QString run(const request::FileDialogRequest& request) override;

    std::vector<request::FileDialogRequest> requests;
    std::function<void()> whileOpen;  // runs while the dialog is "open" (a modal loop)

private:
    std::deque<QString> answers_;
};

// Records the message boxes that would be shown.
class FakeMessages : public request::MessageBoxes {
public:
    struct Shown {
        QString title;
        QString text;
        QString reason = {};  // the line under the text, when the box has one
    };
    void show(const QString& title, const QString& text) override;
    void showWithReason(const QString& title, const QString& text, const QString& reason) override;

    std::vector<Shown> shown;
    std::function<void()> whileOpen;  // runs while the box is "open" (a modal loop)
};

// The File Options window as the transfers see it.
class FakeOptions : public request::OptionsPanel {
public:
    explicit FakeOptions(request::SharedSettings& settings) : settings_(settings) {}
    QString zx81Format() const override { return format; }
    QStringList zx81FormatItems() const override
    {
        return {QStringLiteral("P81"), QStringLiteral("P")};
    }
    QString zx80Format() const override { return format80; }
    bool isShown() const override { return shown; }
    void RefreshOptionsWindow() override { ++refreshes; }
    void setDirectory(const QString& dir) override;

    QString format = QStringLiteral("P81");
    QString format80 = QStringLiteral("P80");
    bool shown = false;
    int refreshes = 0;
    QStringList directories;  // every directory the window was pointed at

private:
    request::SharedSettings& settings_;
};

// A complete context around a simulated peer, for driving the real procedures.
inline constexpr std::chrono::milliseconds kTestSaveSilence{20};

struct Rig {
    explicit Rig(SimulatedPeer::Pacing pacing = SimulatedPeer::Pacing::Instant);

    SimulatedPeer peer;
    request::TransferState state;
    request::SharedSettings settings;
    request::Display display;
    FakeOptions options{settings};
    FakeDialogs dialogs;
    FakeMessages messages;
    // The fakes as the program wraps its dialogs and message boxes: holding the link.
    request::HeldLinkDialogs heldDialogs{dialogs, peer, state};
    request::HeldLinkMessages heldMessages{messages, peer, state};
    int printoutLoads = 0;
    request::KeptPrintout printout;  // as the main window keeps it
    // The clock the context reads: a millisecond later at every reading, so that a link
    // that stays quiet runs out of time at once, and no test waits in real time for it.
    std::chrono::milliseconds now{1'000'000'000};
    request::Context context;
};

// The rig's context on another port (a real device), reading the real clock; its dialogs
// and message boxes leave that port's DTR alone.
request::Context ContextOnPort(Rig& rig, port::SerialPort& port);

// Handles the events waiting in the event loop, without waiting for more.
void ProcessEvents();
// Handles events until done() holds or msecs passed; true when done() holds.
bool ProcessEventsUntil(const std::function<bool()>& done, int msecs = 5000);

QByteArray Bytes(std::initializer_list<int> values);
