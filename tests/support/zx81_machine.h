#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>
#include <vector>

// A ZX81 that runs the listing program's machine code on a real Z80 core while the test
// plays the ROM: its entry points are trapped, printing lands on a model of the screen,
// CLS begins a new page, a patient user works the keyboard, and the report that stops the
// program is recorded.

// The ROM entry points the routine may call; a call anywhere else in the ROM is a fault.
inline constexpr int kRomErrorRestart = 0x0008;  // RST 08h, ERROR-1
inline constexpr int kRomPrintRestart = 0x0010;  // RST 10h, PRINT-A
inline constexpr int kRomKeyboard = 0x02BB;      // KEYBOARD
inline constexpr int kRomCls = 0x0A2A;           // CLS

// How the user at the keyboard behaves, counted in keyboard scans.
struct KeyboardUser {
    int patienceScans = 1000;  // scans without a key before the user presses one
    int holdScans = 3;         // scans the key then stays down
    int bounceScans = 0;       // scans of contact bounce, down and up in turn, on release
};

struct ScreenPage {
    int keyPressesBefore = 0;      // presses since the previous CLS, or since the call
    std::vector<QByteArray> rows;  // the codes printed on each row, top first
};

struct RoutineRun {
    std::optional<int> report;      // the report the program stopped with, 0 being "OK"
    std::vector<ScreenPage> pages;  // one for each CLS
    int keyPressesAtEnd = 0;        // presses after the last CLS
    bool keyDownAtStop = false;     // the key was not yet let go when the program stopped
    QByteArray image;               // memory from 16393 on afterwards, as long as the loaded one
    QStringList faults;  // what a real ZX81 would not survive, or its ROM would not allow
};

// Loads image (a program file without its name header) at 16393 on a 16K ZX81 and calls
// 16516 the way line 10's PRINT USR does.
RoutineRun RunListingRoutine(const QByteArray& image, const KeyboardUser& user = {});
