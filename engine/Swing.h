#pragma once

#include "engine/ExactRemainder.h"

namespace quaverline
{

/** Swing on a clock's ticks. Pairs of units (two eighths or two sixteenths)
    are counted from each bar's start; within a pair of length P, the straight
    grid's position q from the pair's start is played at q * 2S up to P / 2
    and at S * P + (q - P / 2) * 2 (1 - S) after it (S = amount). So the second
    unit starts at S * P, and the ticks inside each half stay evenly spaced. A
    pair cut short by the bar's end plays straight.

    Positions here are in the bar, in quarter notes from its start.
*/
struct Swing
{
    double amount = 0.5; // S, from 0.5 (straight) to 0.75
    double pairLength = 0.5;

    bool isOn() const noexcept { return amount != 0.5; }

    /** A played position in the bar on the straight grid, with how far the
        straight grid moves while the played position moves by one.
    */
    struct Straight
    {
        double inBar;
        double rate;
    };

    Straight straightOf (double inBar, double barLength) const noexcept
    {
        const double inPair = exactRemainder (inBar, pairLength);
        const double pairStart = inBar - inPair;
        const double split = amount * pairLength;

        if (! (inPair >= 0.0) || pairStart + pairLength > barLength)
            return { inBar, 1.0 };

        if (inPair < split)
            return { pairStart + inPair / (2.0 * amount), 1.0 / (2.0 * amount) };

        return { pairStart + pairLength / 2.0 + (inPair - split) / (2.0 * (1.0 - amount)),
                 1.0 / (2.0 * (1.0 - amount)) };
    }

    /** Where a position in the bar on the straight grid is played. */
    double playedOf (double straightInBar, double barLength) const noexcept
    {
        const double inPair = exactRemainder (straightInBar, pairLength);
        const double pairStart = straightInBar - inPair;

        if (! (inPair >= 0.0) || pairStart + pairLength > barLength)
            return straightInBar;

        if (inPair <= pairLength / 2.0)
            return pairStart + inPair * 2.0 * amount;

        return pairStart + amount * pairLength + (inPair - pairLength / 2.0) * 2.0 * (1.0 - amount);
    }
};

} // namespace quaverline
