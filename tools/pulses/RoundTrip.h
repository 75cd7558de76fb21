#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quaverline
{

/** The pulses a latency calibration sends: square, at 0.9, 10 ms wide, every
    half second, and a half second more for the last one to come back.
*/
struct CalibrationPulses
{
    static constexpr int count = 8;
    static constexpr float level = 0.9f;

    int64_t spacing = 0; // samples
    int64_t width = 0;

    static CalibrationPulses at (double sampleRate) noexcept;

    int64_t length() const noexcept { return (count + 1) * spacing; }

    /** The sent signal's sample n (0 outside the pulses and after them). */
    float sampleAt (int64_t n) const noexcept
    {
        return n >= 0 && n < count * spacing && n % spacing < width ? level : 0.0f;
    }
};

/** How far the pulses that came back are behind those sent, in samples, with
    the leading edges found as quaverline-analyze finds them.
*/
struct RoundTrip
{
    double meanSamples = 0.0, minSamples = 0.0, maxSamples = 0.0;
    std::size_t pulses = 0; // that came back
};

/** The round trip of a recording of the calibration's pulses, from the same
    first sample as the sending; nothing when fewer than two pulses came back.
*/
std::optional<RoundTrip>
    measureRoundTrip (const CalibrationPulses& sent, const std::vector<float>& recorded, double sampleRate);

} // namespace quaverline
