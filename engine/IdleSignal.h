#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace quaverline::idleSignal
{

/** The signal between pulses: +-0.001, alternating sample by sample, which
    keeps interfaces that mute silent outputs awake.
*/
inline constexpr float level = 0.001f;

/** The next idle sample, continuing the alternation. */
inline float next (bool& signToggle) noexcept
{
    signToggle = ! signToggle;
    return signToggle ? level : -level;
}

/** The idle signal in chunks, from a positive and from a negative sample on,
    with room for a start anywhere in a cache line.
*/
inline constexpr int64_t chunk = 512;
inline constexpr int64_t floatsPerCacheLine = 16;

constexpr std::array<float, chunk + floatsPerCacheLine> patternFrom (bool positive)
{
    std::array<float, chunk + floatsPerCacheLine> samples {};

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2 == 0) == positive ? level : -level;

    return samples;
}

alignas (64) inline constexpr auto fromPositive = patternFrom (true);
alignas (64) inline constexpr auto fromNegative = patternFrom (false);

/** Writes numSamples samples of the idle signal, continuing its alternation.
    Copies of a pattern that starts where the output does in its cache line:
    the C library moves those at full width, where a source placed otherwise
    costs several times as much.
*/
inline void fill (float* output, int64_t numSamples, bool& signToggle) noexcept
{
    const auto inLine =
        static_cast<int64_t> (reinterpret_cast<uintptr_t> (output) / sizeof (float) % floatsPerCacheLine);
    const bool positiveFirst = ! signToggle;
    const auto* source = ((inLine % 2 == 0) == positiveFirst ? fromPositive.data() : fromNegative.data()) + inLine;

    for (auto remaining = numSamples; remaining > 0;)
    {
        const auto length = std::min (remaining, chunk);
        std::copy_n (source, length, output);
        output += length;
        remaining -= length;
    }

    if (numSamples % 2 != 0)
        signToggle = ! signToggle;
}

} // namespace quaverline::idleSignal
