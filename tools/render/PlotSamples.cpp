#include "tools/render/PlotSamples.h"

#include <algorithm>

namespace quaverline
{

void PlotSamples::add (const float* block, int64_t length, const std::vector<int64_t>& pulseStarts)
{
    if (const auto wanted = std::min (length, withoutPulses - total); wanted > 0)
        head.insert (head.end(), block, block + wanted);

    keepWindow (block, length, pulseStarts);
    total += length;
}

void PlotSamples::keepWindow (const float* block, int64_t length, const std::vector<int64_t>& pulseStarts)
{
    // Before the first pulse, only the samples just before where it may
    // start; from it, everything to a little after the third, and the sample
    // past that, where the plot's last column ends.
    const auto end = total + length;
    const auto from =
        pulseStarts.empty() ? end - beforeFirstPulse : std::max<int64_t> (0, pulseStarts.front() - beforeFirstPulse);
    const auto to = int64_t (pulseStarts.size()) >= pulsesShown
                        ? std::max (pulseStarts[size_t (pulsesShown - 1)] + afterLastPulse, from + withoutPulses) + 1
                        : end;

    const auto keptEnd = windowStart + int64_t (window.size());
    const auto appendFrom = std::max (keptEnd, total);
    const auto appendTo = std::min ({ end, to, windowStart + mostKept });

    if (appendFrom < appendTo)
        window.insert (window.end(), block + (appendFrom - total), block + (appendTo - total));

    if (from > windowStart)
    {
        const auto drop = std::min<int64_t> (from - windowStart, int64_t (window.size()));
        window.erase (window.begin(), window.begin() + drop);
        windowStart += drop;
    }
}

float PlotSamples::at (int64_t index) const noexcept
{
    if (index >= windowStart && index - windowStart < int64_t (window.size()))
        return window[size_t (index - windowStart)];

    return index >= 0 && index < int64_t (head.size()) ? head[size_t (index)] : 0.0f;
}

} // namespace quaverline
