#pragma once

#include <optional>
#include <vector>

namespace quaverline
{

/** The grid of a swung clock, in straight spacings: pairs of pulsesPerPair
    pulses, the first half spaced 2S apart and the second 2 (1 - S), as
    Quaverline Sync swings them (engine/Swing.h).
*/
struct SwingGrid
{
    double swing = 0.5; // S
    int pulsesPerPair = 0;
    int phase = 0; // the first pulse's place in its pair

    /** Where the pulse at a place (counted from the first pulse) lies from
        the first pulse, in straight spacings.
    */
    double positionOf (long place) const noexcept;
};

/** What the gaps between pulses show of swing: runs of long gaps and of short
    ones, alternating, of one length. The swing, the pulses in a pair and the
    straight spacing (the mean of a long and a short gap); nothing for a clock
    whose gaps are all alike, or that does not alternate so.
*/
struct SwingOfGaps
{
    double swing = 0.5;
    int pulsesPerPair = 0;
    double straightSpacing = 0.0;
};

std::optional<SwingOfGaps> swingOfGaps (const std::vector<double>& gaps);

} // namespace quaverline
