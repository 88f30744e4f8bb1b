#include "tools/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>

namespace assets {
namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// One partial of a tone: frequency as a multiple of the fundamental, amplitude, decay time (s).
struct Partial {
    double ratio;
    double amplitude;
    double decay;
};

// A struck tone: the partials decay exponentially after a short linear attack; the last 20 ms
// fade to zero so the sound ends silent.
std::vector<float> strike(double frequency, double seconds, const std::vector<Partial>& partials,
                          double peak) {
    const int count = static_cast<int>(seconds * kSampleRate);
    const int attack = kSampleRate / 250;  // 4 ms
    const int fade = kSampleRate / 50;     // 20 ms
    std::vector<float> out(count);
    for (int i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (const Partial& p : partials) {
            v += p.amplitude * std::exp(-t / p.decay) * std::sin(kTwoPi * frequency * p.ratio * t);
        }
        double envelope = std::min(1.0, static_cast<double>(i) / attack);
        envelope *= std::min(1.0, static_cast<double>(count - 1 - i) / fade);
        out[i] = static_cast<float>(v * envelope);
    }
    const float loudest = std::abs(*std::max_element(
        out.begin(), out.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }));
    if (loudest > 0.0f) {
        for (float& s : out) s = static_cast<float>(s / loudest * peak);
    }
    return out;
}

// Two notes struck one after the other (`gap` s apart), mixed.
std::vector<float> twoNotes(double first, double second, double gap, double seconds,
                            const std::vector<Partial>& partials, double peak) {
    std::vector<float> a = strike(first, seconds, partials, peak);
    const std::vector<float> b = strike(second, seconds - gap, partials, peak);
    const int offset = static_cast<int>(gap * kSampleRate);
    for (size_t i = 0; i < b.size(); ++i) a[offset + i] = 0.6f * a[offset + i] + 0.6f * b[i];
    return a;
}

// A falling tone for the loss: the pitch glides down exponentially while the sound fades.
std::vector<float> fall(double from, double to, double seconds, double peak) {
    const int count = static_cast<int>(seconds * kSampleRate);
    const int attack = kSampleRate / 200;  // 5 ms
    std::vector<float> out(count);
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double u = static_cast<double>(i) / count;
        const double frequency = from * std::pow(to / from, u);
        phase += kTwoPi * frequency / kSampleRate;
        const double tone =
            std::sin(phase) + 0.35 * std::sin(2.0 * phase) + 0.15 * std::sin(3.0 * phase);
        double envelope =
            std::min(1.0, static_cast<double>(i) / attack) * (1.0 - u) * (1.0 - u * 0.3);
        out[i] = static_cast<float>(tone / 1.5 * envelope * peak);
    }
    return out;
}

}  // namespace

std::vector<Sound> gameSounds() {
    // Mode 0: soft bell blips (inharmonic partials that die quickly), two pitches a third apart.
    const std::vector<Partial> bell = {{1.0, 1.0, 0.09}, {2.76, 0.25, 0.03}, {5.40, 0.08, 0.015}};
    // Mode 1: a rounder, wooden timbre and a rising two-note figure, so the modes sound apart.
    const std::vector<Partial> wood = {{1.0, 1.0, 0.07}, {3.0, 0.12, 0.02}, {4.0, 0.2, 0.012}};
    return {
        {"point1.wav", strike(1046.50, 0.25, bell, 0.5)},                      // C6
        {"point2.wav", strike(1318.51, 0.25, bell, 0.5)},                      // E6
        {"point1mode1.wav", twoNotes(783.99, 1174.66, 0.06, 0.3, wood, 0.5)},  // G5 then D6
        {"point2mode1.wav", twoNotes(987.77, 1479.98, 0.06, 0.3, wood, 0.5)},  // B5 then F#6
        {"loss.wav", fall(520.0, 160.0, 0.5, 0.55)},
    };
}

bool writeWav(const std::string& path, const std::vector<float>& samples) {
    std::ofstream file(path, std::ios::binary);
    auto u32 = [&file](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&file](std::uint16_t v) {
        file.put(static_cast<char>(v & 0xff));
        file.put(static_cast<char>(v >> 8));
    };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    u32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    u32(16);  // fmt chunk size
    u16(1);   // PCM
    u16(1);   // mono
    u32(kSampleRate);
    u32(kSampleRate * 2);  // bytes per second
    u16(2);                // bytes per frame
    u16(16);               // bits per sample
    file.write("data", 4);
    u32(dataBytes);
    for (float s : samples) {
        const float clamped = std::max(-1.0f, std::min(1.0f, s));
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(clamped * 32767.0f))));
    }
    file.close();
    if (!file) {
        std::cerr << "tilt_asset_gen: cannot write " << path << "\n";
        return false;
    }
    return true;
}

}  // namespace assets
