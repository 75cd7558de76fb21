/*
 * Finds where pulses start in a signal fed block by block, either at each sample equal to the
 * classic pulse's first sample or at each rise of magnitude past a threshold. It also measures the
 * spacing between consecutive starts. The whole-signal finders feed everything as one block.
 */
#include "tools/pulses/ClockSignalAnalysis.h"

#include "engine/IdleSignal.h"
#include "engine/PulseShape.h"

#include <algorithm>
#include <cmath>

namespace quaverline
{

void PulseStartFinder::add (const float* samples, std::size_t numSamples)
{
    for (std::size_t i = 0; i < numSamples; ++i)
    {
        const bool nowAbove = byEdge ? std::abs (samples[i]) > threshold : samples[i] == pulseShape::samples.front();

        // In edge mode a start needs the sample before it not above the threshold; classic mode
        // ignores `above` and counts every matching sample.
        if (nowAbove && ! (byEdge && above))
            starts.push_back (done + static_cast<int64_t> (i));

        above = nowAbove;
    }

    // `done` keeps start numbers absolute across blocks: a start at i = 3 in a second block, after
    // 512 samples, is recorded as 515.
    done += static_cast<int64_t> (numSamples);
}

std::vector<int64_t> findPulseStarts (const float* samples, std::size_t numSamples)
{
    PulseStartFinder finder;
    finder.add (samples, numSamples);
    return finder.getStarts();
}

std::vector<int64_t> findLeadingEdges (const float* samples, std::size_t numSamples, float threshold)
{
    PulseStartFinder finder (threshold);
    finder.add (samples, numSamples);
    return finder.getStarts();
}

PulseSpacing measurePulseSpacing (const std::vector<int64_t>& pulseStarts)
{
    PulseSpacing spacing;

    if (pulseStarts.size() < 2)
        return spacing;

    spacing.minimum = pulseStarts[1] - pulseStarts[0];
    spacing.maximum = spacing.minimum;

    for (std::size_t i = 2; i < pulseStarts.size(); ++i)
    {
        const auto distance = pulseStarts[i] - pulseStarts[i - 1];
        spacing.minimum = std::min (spacing.minimum, distance);
        spacing.maximum = std::max (spacing.maximum, distance);
    }

    // Span over gap count: starts 0, 100, 250 give 250 / 2 = 125.
    spacing.mean = double (pulseStarts.back() - pulseStarts.front()) / double (pulseStarts.size() - 1);
    return spacing;
}

bool isIdleSample (float sample) noexcept
{
    return std::abs (sample) == idleSignal::level;
}

} // namespace quaverline
