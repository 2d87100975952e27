#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

// How the fuzz targets read their input, shared with the generator of their seeds.
namespace fuzz {

// program_file: a format byte, then the file. The format picks one of the six
// extensions, which picks the machine and the reader.
inline const QStringList kProgramFormats = {"P81", "P", "81", "P80", "O", "80"};
inline bool IsZx81Format(int format)
{
    return format % 6 < 3;
}
QByteArray ProgramFileInput(int format, const QByteArray& file);

// settings: the bytes of "Tolvane.ini".
// printout: the bytes of an old "PrintOut.bmp".

// dispatcher: a few bytes that set the scene, then what the emulated machine sends.
struct DispatcherScene {
    enum Flag : std::uint8_t {
        kOneByteAtATime = 1,  // the worst pacing, else everything at once
        kPcPathMode = 2,      // only honoured for a stream that writes no "/"
        kFormatP = 4,         // the ZX81 default format "P", else "P81"
        kFormatO = 8,         // the ZX80 default format "O", else "P80"
        kOptionsShown = 16,   // the File Options window is open
        kModalMessages = 32,  // message boxes run the event loop while they are open
        kWritesFail = 64,     // the line refuses every byte the PC sends
    };
    std::uint8_t flags = 0;
    std::uint8_t patience = 0;  // passes with nothing left to send before Reset is pressed
    std::array<std::uint8_t, 4> answers{};  // the file dialogs' answers, by kDialogAnswers
};
inline constexpr int kSceneBytes = 6;

// What a file dialog answers, relative to the default directory ("" cancels). The
// programs named here are there before the stream starts (see DispatcherFixtures).
inline const QStringList kDialogAnswers = {
    "",        "PONG.P81", "GAME.P",     "TAPE.81",     "ROM.P80", "ROM.O",
    "NEW.P80", "NODOT",    "NOSUCH/X.P", "GAME.V2.P80", "X:.P",    "NEW.P",
};

QByteArray DispatcherInput(const DispatcherScene& scene, const QByteArray& stream);
DispatcherScene ReadScene(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
