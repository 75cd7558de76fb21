#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quaverline
{

/** Where pulses start in a signal that comes block by block. The classic
    pulse is found by its first sample, which is unique in the signal, so
    every occurrence of it is the start of a pulse; a pulse of any shape or
    polarity by its leading edge, where the signal's magnitude rises past a
    threshold.
*/
class PulseStartFinder
{
public:
    /** Finds classic pulses. */
    PulseStartFinder() = default;

    /** Finds leading edges through the threshold. */
    explicit PulseStartFinder (float edgeThreshold)
        : byEdge (true)
        , threshold (edgeThreshold)
    {
    }

    void add (const float* samples, std::size_t numSamples);

    /** The sample numbers of the starts found so far. */
    const std::vector<int64_t>& getStarts() const noexcept { return starts; }

private:
    bool byEdge = false;
    float threshold = 0.0f;
    bool above = false;
    int64_t done = 0;
    std::vector<int64_t> starts;
};

/** The starts of the classic pulses in a whole signal. */
std::vector<int64_t> findPulseStarts (const float* samples, std::size_t numSamples);

/** The leading edges through the threshold in a whole signal. */
std::vector<int64_t> findLeadingEdges (const float* samples, std::size_t numSamples, float threshold);

/** Distances between consecutive pulse starts. */
struct PulseSpacing
{
    int64_t minimum = 0;
    int64_t maximum = 0;
    double mean = 0.0;
};

/** The spacing of the given starts; all zero with fewer than two starts. */
PulseSpacing measurePulseSpacing (const std::vector<int64_t>& pulseStarts);

/** True for the two values of the idle signal, +-0.001. */
bool isIdleSample (float sample) noexcept;

} // namespace quaverline
