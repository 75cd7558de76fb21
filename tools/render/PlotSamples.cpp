#include "tools/render/PlotSamples.h"

#include <algorithm>

namespace quaverline
{

void PlotSamples::add (const float* block, int64_t length, const std::vector<int64_t>& pulseStarts)
{
    head.keep (block, total, length, 0, withoutPulses);

    // Before the first pulse, only the samples just before where it may
    // start; from it, everything to a little after the third, and the sample
    // past that, where the plot's last column ends.
    const auto end = total + length;
    const auto from =
        pulseStarts.empty() ? end - beforeFirstPulse : std::max<int64_t> (0, pulseStarts.front() - beforeFirstPulse);
    const auto to = int64_t (pulseStarts.size()) >= pulsesShown
                        ? std::max (pulseStarts[size_t (pulsesShown - 1)] + afterLastPulse, from + withoutPulses) + 1
                        : end;

    window.keep (block, total, length, from, std::min (to, from + mostKept));
    total = end;
}

float PlotSamples::at (int64_t index) const noexcept
{
    const auto start = window.getStart();
    const bool inWindow = index >= start && index - start < int64_t (window.getSamples().size());
    return inWindow ? window.at (index) : head.at (index);
}

} // namespace quaverline
