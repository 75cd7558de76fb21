#pragma once

#include "engine/BarTicks.h"
#include "engine/ExactRemainder.h"
#include "engine/MusicalTime.h"
#include "engine/PositionRun.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

/** Searches over the samples of a PositionRun for where a decision changes:
    a period (a tick, a bar) turning, a bar tick reached. Each finds the exact
    sample with the arithmetic a sample-by-sample renderer uses, in a few looks
    around a good guess.
*/
namespace quaverline::runSearch
{

/** The first sample in (from, last] for which stillTrue is false, or last + 1.
    stillTrue is true at from and, over (from, last], true up to some sample
    and false from there on. guess is where the change is expected: with a good
    guess this takes two calls; with a bad one, a few more.
*/
template <typename Predicate>
inline int64_t firstFalseAfter (int64_t from, int64_t last, int64_t guess, Predicate&& stillTrue) noexcept
{
    if (from >= last)
        return last + 1;

    auto low = from;      // stillTrue (low)
    auto high = last + 1; // ! stillTrue (high), or past the end
    auto probe = std::clamp (guess, from + 1, last);

    // Gallop from the guess to bracket the change, then halve the bracket.
    for (int64_t distance = 1;; distance *= 2)
    {
        if (stillTrue (probe))
        {
            low = probe;

            if (probe == last)
                break;

            probe = std::min (last, probe + distance);
            continue;
        }

        high = probe;

        if (probe - 1 == low || stillTrue (probe - 1))
        {
            low = probe - 1;
            break;
        }

        high = probe - 1;
        probe = std::max (low + 1, probe - distance);
    }

    while (high - low > 1)
    {
        const auto middle = low + (high - low) / 2;

        if (stillTrue (middle))
            low = middle;
        else
            high = middle;
    }

    return high;
}

/** A bound on the rounding in the differences of positions near this one,
    with room to spare: comparisons farther apart than this need no exact look.
*/
inline double slackAt (double position) noexcept
{
    return (std::abs (position) + 1.0) * 0x1p-48;
}

/** Samples until a position that is offset on from the position at from. */
inline int64_t samplesFor (double distance, const PositionRun& run) noexcept
{
    const double samples = std::ceil (distance / run.step);
    if (samples < 1.0)
        return 1;

    // Not a number where positions overflow: as far as can be.
    return samples < 1.0e15 ? static_cast<int64_t> (samples) : int64_t (1.0e15);
}

/** A stretch between two pulse positions (or bar lines), known from one exact
    look at a sample in it: its position and its phase there.
*/
struct Period
{
    double length = 0.0; // 0: none known
    double startPosition = 0.0;
    double startPhase = 0.0;

    /** Whether a later position is in this period with room to spare. */
    bool clearlyContains (double position) const noexcept
    {
        const double travelled = position - startPosition;
        return length > 0.0 && travelled >= 0.0 && travelled + slackAt (position) < length - startPhase;
    }
};

/** The first sample in (from, last] that is in a later period than the given
    one, or last + 1. The period's start is a sample of the run, at or before
    from, so that distances between positions are exact.
*/
template <typename Phase>
inline int64_t
    endOfPeriod (const PositionRun& run, int64_t from, int64_t last, const Period& period, Phase&& phaseOf) noexcept
{
    // Clearly short of the period's end, a sample is in it; near the end, or
    // within less than one period of the start, a phase below the start's
    // means the period has turned, and from a whole period on it has for certain.
    const auto inPeriod = [&] (int64_t sample)
    {
        const double position = run.at (sample);
        const double travelled = position - period.startPosition;

        if (period.clearlyContains (position))
            return true;

        return travelled < period.length && phaseOf (position) >= period.startPhase;
    };

    const double toEnd = period.length - period.startPhase - (run.at (from) - period.startPosition);
    return firstFalseAfter (from, last, from + samplesFor (toEnd, run), inPeriod);
}

/** The first sample in (from, last] that is in a later period of the given
    length than sample from, or last + 1. phaseOf gives the position in the period.
*/
template <typename Phase>
inline int64_t nextPeriod (const PositionRun& run, int64_t from, int64_t last, double length, Phase&& phaseOf) noexcept
{
    const double startPosition = run.at (from);
    return endOfPeriod (run, from, last, Period { length, startPosition, phaseOf (startPosition) }, phaseOf);
}

/** The first sample in [from, last] of from's bar whose bar tick is at least
    target, else the first sample of a later bar, else last + 1. Within a bar
    the bar tick only grows; a new bar starts it again.
*/
inline int64_t
    barTickAtLeastInBar (const PositionRun& run, int64_t from, int64_t last, int64_t target, double barLength) noexcept
{
    const double startPosition = run.at (from);
    const double startPhase = exactRemainder (startPosition, barLength);

    if (barTicks::at (startPhase) >= target)
        return from;

    const double targetPhase = double (target) / musicalTime::ticksPerQuarterNote;
    const double toTarget = targetPhase - startPhase;

    // Clearly short of the target tick, a sample is below it in the same bar;
    // near it, the bar tick is computed as every sample's decision does.
    const auto belowTargetInBar = [&] (int64_t sample)
    {
        const double position = run.at (sample);
        const double travelled = position - startPosition;

        if (travelled + slackAt (position) < toTarget)
            return true;

        return travelled < barLength && exactRemainder (position, barLength) >= startPhase &&
               barTicks::of (position, barLength) < target;
    };

    return firstFalseAfter (from, last, from + samplesFor (toTarget, run), belowTargetInBar);
}

/** The first sample in [from, last] whose bar tick is at least target, or last + 1. */
inline int64_t
    firstBarTickAtLeast (const PositionRun& run, int64_t from, int64_t last, int64_t target, double barLength) noexcept
{
    while (from <= last)
    {
        const auto reached = barTickAtLeastInBar (run, from, last, target, barLength);

        if (reached > last || barTicks::of (run.at (reached), barLength) >= target)
            return reached;

        from = reached;
    }

    return last + 1;
}

} // namespace quaverline::runSearch
