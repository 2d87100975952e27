#include "inputs.h"

namespace fuzz {

QByteArray ProgramFileInput(int format, const QByteArray& file)
{
    return QByteArray(1, static_cast<char>(format)) + file;
}

QByteArray DispatcherInput(const DispatcherScene& scene, const QByteArray& stream)
{
    QByteArray input;
    input += static_cast<char>(scene.flags);
    input += static_cast<char>(scene.patience);
    for (std::uint8_t answer : scene.answers) input += static_cast<char>(answer);
    return input + stream;
}

DispatcherScene ReadScene(const std::uint8_t* data, std::size_t size)
{
    DispatcherScene scene;
    if (size < static_cast<std::size_t>(kSceneBytes)) return scene;
    scene.flags = data[0];
    scene.patience = data[1];
    for (std::size_t i = 0; i < scene.answers.size(); ++i) scene.answers[i] = data[2 + i];
    return scene;
}

}  // namespace fuzz
