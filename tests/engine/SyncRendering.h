#pragma once

// Quaverline Sync's renderer driven as a host drives it, and the pulses found
// in what it renders.

#include "engine/MusicalTime.h"
#include "engine/SyncClockRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quaverline::test
{

/** A transport that rolls from a start position at one tempo, in blocks. */
struct Rolling
{
    double sampleRate = 48000.0;
    double bpm = 120.0;
    double start = 0.0;
    int numSamples = 48000;
    int blockSize = 512;
    int numerator = 4;
    int denominator = 4;
    bool hostReportsBar = true;
};

struct Rendered
{
    std::vector<float> left, right;
};

inline Rendered render (const SyncSettings& settings, const Rolling& rolling, SyncClockRenderer& renderer)
{
    renderer.setSampleRate (rolling.sampleRate);
    Rendered out { std::vector<float> (size_t (rolling.numSamples)), std::vector<float> (size_t (rolling.numSamples)) };

    for (int done = 0; done < rolling.numSamples; done += rolling.blockSize)
    {
        const int size = std::min (rolling.blockSize, rolling.numSamples - done);
        SyncTransport host;
        host.transport = { true,
                           rolling.bpm,
                           rolling.start + musicalTime::quarterNotesIn (done, rolling.bpm, rolling.sampleRate) };

        if (rolling.hostReportsBar)
        {
            const double barLength = rolling.numerator * 4.0 / rolling.denominator;
            host.hasBarStart = true;
            host.barStartPosition = std::floor (host.transport.ppqPosition / barLength) * barLength;
            host.numerator = rolling.numerator;
            host.denominator = rolling.denominator;
        }

        renderer.render (out.left.data() + done, out.right.data() + done, size, host, settings);
    }

    return out;
}

inline Rendered render (const SyncSettings& settings, const Rolling& rolling)
{
    SyncClockRenderer renderer;
    return render (settings, rolling, renderer);
}

/** Where the pulses start: the samples that rise past half of the level. */
inline std::vector<int64_t> pulseStarts (const std::vector<float>& signal, float level = 0.3f)
{
    std::vector<int64_t> starts;

    for (size_t i = 0; i < signal.size(); ++i)
        if (std::abs (signal[i]) > level && (i == 0 || std::abs (signal[i - 1]) <= level))
            starts.push_back (int64_t (i));

    return starts;
}

/** The length of the pulse that starts at a sample. */
inline int64_t pulseWidth (const std::vector<float>& signal, int64_t start, float level = 0.3f)
{
    auto end = size_t (start);
    while (end < signal.size() && std::abs (signal[end]) > level)
        ++end;
    return int64_t (end) - start;
}

} // namespace quaverline::test
