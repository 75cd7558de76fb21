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
    Swing() = default;

    Swing (double amountToUse, double pairLengthToUse) noexcept
        : amount (amountToUse)
        , pairLength (pairLengthToUse)
        , firstRate (1.0 / (2.0 * amountToUse))
        , secondRate (1.0 / (2.0 * (1.0 - amountToUse)))
    {
    }

    bool isOn() const noexcept { return amount != 0.5; }

    /** A played position in the bar on the straight grid, with how far the
        straight grid moves while the played position moves by one, and the
        start of the pair it is in.
    */
    struct Straight
    {
        double inBar;
        double rate;
        double pairStart;
    };

    Straight straightOf (double inBar, double barLength) const noexcept
    {
        const double inPair = exactRemainder (inBar, pairLength);
        const double pairStart = inBar - inPair;
        const double split = amount * pairLength;

        if (! (inPair >= 0.0) || pairStart + pairLength > barLength)
            return { inBar, 1.0, pairStart };

        if (inPair < split)
            return { pairStart + inPair * firstRate, firstRate, pairStart };

        return { pairStart + pairLength / 2.0 + (inPair - split) * secondRate, secondRate, pairStart };
    }

    /** Where a position in the bar on the straight grid is played, given the
        start of a pair at or before it (for a position in that pair, no
        remainder is needed).
    */
    double playedOf (double straightInBar, double pairAtOrBefore, double barLength) const noexcept
    {
        double inPair = straightInBar - pairAtOrBefore;

        if (! (inPair >= 0.0 && inPair < pairLength))
            inPair = exactRemainder (straightInBar, pairLength);

        const double pairStart = straightInBar - inPair;

        if (! (inPair >= 0.0) || pairStart + pairLength > barLength)
            return straightInBar;

        if (inPair <= pairLength / 2.0)
            return pairStart + inPair * 2.0 * amount;

        return pairStart + amount * pairLength + (inPair - pairLength / 2.0) * 2.0 * (1.0 - amount);
    }

    double amount = 0.5; // S, from 0.5 (straight) to 0.75
    double pairLength = 0.5;

private:
    double firstRate = 1.0, secondRate = 1.0;
};

} // namespace quaverline
