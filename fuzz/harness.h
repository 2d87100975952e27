#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target needs around the program's code.
namespace fuzz {

// The toolkit, started once per process, offscreen.
void StartToolkit();

// A broken promise of the program: said on stderr, then the run is stopped as a crash.
void Require(bool holds, const char* what);

QByteArray Input(const std::uint8_t* data, std::size_t size);
// Writes bytes to path, stopping the run when that fails: the harness's own files must be
// there for the run to mean anything.
void PutFile(const QString& path, const QByteArray& bytes);
QByteArray FileBytes(const QString& path);  // empty when it cannot be read

}  // namespace fuzz
