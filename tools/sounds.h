// The game's sound effects, synthesised as 16-bit mono WAV files (44100 Hz). The build encodes
// each into an MP3 with lame. Every sound is short (0.1 to 0.6 s), starts and ends silent (soft
// attack, decay to zero) so nothing clicks, and peaks well below full scale.
#pragma once

#include <string>
#include <vector>

namespace assets {

constexpr int kSampleRate = 44100;  // Hz

// One sound to make: its WAV file name ("point1.wav") and its samples in -1..1.
struct Sound {
    std::string wavName;
    std::vector<float> samples;
};

// The five sounds: point1, point2 (mode 0), point1mode1, point2mode1 (mode 1) and loss.
std::vector<Sound> gameSounds();

// Writes `samples` as a 16-bit mono PCM WAV file; false (message on stderr) when it cannot.
bool writeWav(const std::string& path, const std::vector<float>& samples);

}  // namespace assets
