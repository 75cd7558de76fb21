#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quaverline
{

/** Where the phases of a stretch of positions lie in a period (a tick, a bar,
    a beat), when they all lie in one period clear of its ends.
*/
struct PhaseRange
{
    bool known = false;
    double low = 0.0;
    double high = 0.0;
    double margin = 0.0;

    /** Whether every phase is above from and below to, with room to spare. */
    bool within (double from, double to) const noexcept { return known && low > from + margin && high < to - margin; }

    /** These phases in a shorter period, as a remainder of the phase gives them. */
    PhaseRange in (double length) const noexcept { return of (low, high, 0.0, length, margin); }

    /** The phases of the positions from low to high less origin. */
    static PhaseRange of (double low, double high, double origin, double length, double margin) noexcept
    {
        margin = std::max (margin, marginFor (low, high, origin, length));
        low -= origin;
        high -= origin;

        if (! (low > -1.0e15 && high < 1.0e15 && length > 0.0 && length < 1.0e15))
            return {};

        const double start = std::floor (low / length) * length;
        return clearOfEnds (low - start, high - start, length, margin);
    }

    /** Room for the rounding of the subtractions (of the origin too), of a
        period's start and of a phase's product with the ticks of a quarter
        note: far more than all of them together.
    */
    static double marginFor (double low, double high, double origin, double length) noexcept
    {
        return (std::abs (low) + std::abs (high) + std::abs (origin) + length + 1.0) * 0x1p-44;
    }

    /** The phases from low to high, where they are clear of the period's ends. */
    static PhaseRange clearOfEnds (double low, double high, double length, double margin) noexcept
    {
        if (! (low > margin && high < length - margin))
            return {};

        return { true, low, high, margin };
    }
};

/** Bounds on the positions of the samples from offset first to offset last
    after an exactly known position (the anchor), whose positions follow it by
    repeated addition of a positive increment. Each addition rounds by at most
    half an ulp of its sum; the bounds leave far more room than all of them
    together and the rounding of these estimates.

    A renderer writes a stretch without deciding each sample only where these
    bounds prove that no decision can change in it; where the proof fails, it
    decides the samples one by one.
*/
struct PositionBounds
{
    PositionBounds (double anchor, int64_t first, int64_t last, double increment) noexcept
    {
        const double highest = anchor + double (last) * increment;
        const double error = double (last + 8) * (std::abs (anchor) + std::abs (highest) + increment) * 0x1p-50;
        low = anchor + double (first) * increment - error;
        high = highest + error;
    }

    /** Where the positions less origin lie in periods of the given length,
        from the phase of the anchor as a remainder gives it: without a
        division, as long as they stay in its period.
    */
    PhaseRange phasesFrom (double anchor, double phase, double length, double origin = 0.0) const noexcept
    {
        return PhaseRange::clearOfEnds (
            phase + (low - anchor), phase + (high - anchor), length, PhaseRange::marginFor (low, high, origin, length));
    }

    /** Where the positions less origin lie in periods of the given length. */
    PhaseRange phases (double origin, double length) const noexcept
    {
        return PhaseRange::of (low, high, origin, length, 0.0);
    }

    /** Whether all the positions are above 0 and lie in one period of the
        given length, each at a phase above from and below to.
    */
    bool withinOnePeriod (double length, double from, double to) const noexcept
    {
        return low > 0.0 && phases (0.0, length).within (from, to);
    }

    double low;
    double high;
};

} // namespace quaverline
