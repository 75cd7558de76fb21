#pragma once

#include "engine/ExactRemainder.h"
#include "engine/MusicalTime.h"

#include <cmath>
#include <cstdint>

namespace quaverline::barTicks
{

/** Where the clock may start counting, measured in the classic clock's 24ths
    of a quarter note from the bar line: on bar tick 0, or on bar tick 6 (one
    sixteenth in), from where it sends at twice the rate until bar tick 12, so
    that a sequencer counting pulses is on the downbeat by then.
*/
inline constexpr int64_t doubleRateStartTick = 6;
inline constexpr int64_t doubleRateEndTick = 12;

/** A bar tick's length, and where double rate ends, in quarter notes. */
inline constexpr double length = 1.0 / musicalTime::ticksPerQuarterNote;
inline constexpr double doubleRateEndPhase = double (doubleRateEndTick) / musicalTime::ticksPerQuarterNote;

/** The bar tick of a position in its bar, as every sample's decision computes it. */
inline int64_t at (double positionInBar) noexcept
{
    return static_cast<int64_t> (std::floor (positionInBar * musicalTime::ticksPerQuarterNote));
}

/** The bar tick of a position in bars of the given length from position 0. */
inline int64_t of (double position, double barLength) noexcept
{
    return at (exactRemainder (position, barLength));
}

} // namespace quaverline::barTicks
