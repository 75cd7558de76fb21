#pragma once

#include "tools/pulses/SampleWindow.h"

#include <cstdint>
#include <vector>

namespace quaverline
{

/** The samples of a rendered signal that its plot shows, kept while the
    signal streams to its file: the first samples (all the plot has when no
    pulse comes), and from a little before the first pulse to a little after
    the third. No more than a few million are kept, however long the render.
*/
class PlotSamples
{
public:
    /** Takes the next block; pulseStarts are the starts found up to its end. */
    void add (const float* block, int64_t length, const std::vector<int64_t>& pulseStarts);

    /** How many samples the signal had. */
    int64_t size() const noexcept { return total; }

    /** The sample at index; 0 where none was kept. */
    float at (int64_t index) const noexcept;

    /** What the plot shows around the pulses. */
    static constexpr int64_t beforeFirstPulse = 50;
    static constexpr int64_t afterLastPulse = 200;
    static constexpr int64_t pulsesShown = 3;
    static constexpr int64_t withoutPulses = 3000;

private:
    static constexpr int64_t mostKept = int64_t (1) << 22;

    int64_t total = 0;
    SampleWindow head, window;
};

} // namespace quaverline
