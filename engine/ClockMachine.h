#pragma once

#include "engine/BarTicks.h"

#include <cstdint>

namespace quaverline
{

/** A pulse on its way out: where it is and how long it lasts. */
struct Pulse
{
    bool active = false;
    uint32_t index = 0;
    uint32_t length = 0;

    /** A tick is due: a pulse of the given length starts, unless one is under way. */
    void trigger (uint32_t pulseLength) noexcept
    {
        if (! active)
            *this = { true, 0, pulseLength };
    }

    /** Whether samples of the pulse are left to write. */
    bool sounding() const noexcept { return active && index < length; }

    /** How many samples of the pulse are left to write. */
    uint32_t remaining() const noexcept { return sounding() ? length - index : 0; }

    /** Moves count samples on through the pulse; where they start. */
    uint32_t take (int64_t count) noexcept
    {
        const auto first = index;
        index += static_cast<uint32_t> (count);
        return first;
    }

    /** The index of the pulse's next sample, or -1 where the pulse is over:
        the sample after a pulse is idle, whatever its phase, so that the
        next tick reaches the hardware as an edge of its own.
    */
    int64_t next() noexcept
    {
        if (sounding())
            return index++;

        *this = {};
        return -1;
    }
};

/** The clock's state and the rules of its changes, for Quaverline's clock
    and Quaverline Sync's: waiting after a start, counting from the bar (or
    the tick) where it locks on, the catch-up at double rate from one
    sixteenth into the bar until bar tick 12, and the pulse on its way out.
*/
struct ClockMachine
{
    bool counting = false;
    bool doubleRate = false;
    Pulse pulse;

    /** Whether the next-bar start locks on at a bar tick: on the bar line, or
        one sixteenth in where the clock can catch up from there.
    */
    static bool locksOnAt (int64_t barTick, bool catchesUp) noexcept
    {
        return barTick == 0 || (catchesUp && barTick == barTicks::doubleRateStartTick);
    }

    /** Whether a tick is due at a position this far past the tick's grid line. */
    static bool isDue (double phase, double increment) noexcept { return phase <= increment; }

    /** Every start behaves like the first start of a fresh instance: a pulse
        or a double-rate stretch cut off by the last stop must not leak into
        this one, or slaved hardware would run ahead of the host.
    */
    void startCounting (bool atDoubleRate) noexcept
    {
        counting = true;
        doubleRate = atDoubleRate;
        pulse = {};
    }

    void stop() noexcept
    {
        counting = false;
        pulse = {};
    }

    /** Double rate ends on bar tick 12, where the catch-up is on the downbeat. */
    void reachBarTick (int64_t barTick) noexcept
    {
        if (barTick >= barTicks::doubleRateEndTick)
            endDoubleRate();
    }

    /** For renderers that find the sample on bar tick 12 by search. */
    void endDoubleRate() noexcept { doubleRate = false; }
};

} // namespace quaverline
