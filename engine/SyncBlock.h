#pragma once

#include "engine/BarTicks.h"
#include "engine/ExactRemainder.h"
#include "engine/IdleSignal.h"
#include "engine/MusicalTime.h"
#include "engine/PulseShape.h"
#include "engine/Swing.h"
#include "engine/SyncSettings.h"
#include "engine/TimeSignature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quaverline
{

/** The gain of a level in dB, rounded to float. Worked out again only when
    the level changes: a power costs more than the rest of a block's set-up.
*/
class LevelGain
{
public:
    float of (double levelDb) noexcept
    {
        const double level = std::isfinite (levelDb) ? std::clamp (levelDb, -96.0, 0.0) : 0.0;

        if (level != lastLevelDb)
        {
            lastLevelDb = level;
            gain = static_cast<float> (std::pow (10.0, level / 20.0));
        }

        return gain;
    }

private:
    double lastLevelDb = 0.0;
    float gain = 1.0f;
};

/** Everything a block of Quaverline Sync's samples is decided with, worked
    out once from the host's transport and the settings.
*/
struct SyncBlock
{
    SyncBlock (const SyncTransport& host, const SyncSettings& settings, double sampleRate, float levelGain) noexcept
    {
        const auto& transport = host.transport;
        increment = musicalTime::quarterNotesPerSample (transport.bpm, sampleRate);
        samplesPerQuarterNote = 1.0 / increment;

        // A negative offset sends every pulse earlier: the clock plays a
        // position that far ahead of the host's.
        const double offset = musicalTime::quarterNotesFor (-settings.offsetMs / 1000.0, transport.bpm);
        startPosition = settings.offsetMs == 0.0 ? transport.ppqPosition : transport.ppqPosition + offset;
        lead = offset > 0.0 ? offset : 0.0;

        // The tick is the float value of its length, as the classic clock's is.
        const int resolution = std::clamp (settings.pulsesPerQuarterNote, 1, 960);
        tickLength = double (static_cast<float> (1.0 / resolution));
        // Exact: half a float is the float of the half. (Worked out apart, the
        // two are folded into one double division by GCC 12's vectoriser.)
        halfTickLength = tickLength / 2.0;

        // Catching up at double rate from one sixteenth into the bar to the
        // eighth needs a tick on every sixteenth.
        catchesUp = resolution % 4 == 0;

        if (settings.barIndex >= 0)
        {
            barLength =
                timeSignature::quarterNotesPerBar (std::min (settings.barIndex, int (timeSignature::maximumIndex)));
        }
        else
        {
            barLength = hostBarLength (host);
            barOrigin = host.hasBarStart && std::isfinite (host.barStartPosition) ? host.barStartPosition : 0.0;
        }

        // The bar at the origin: the host's count of it, or as many bars as
        // fit before it.
        const double barsBeforeOrigin = std::round (barOrigin / barLength);
        barNumberAtOrigin = host.hasBarCount                       ? double (host.barCount)
                            : std::abs (barsBeforeOrigin) < 1.0e15 ? barsBeforeOrigin
                                                                   : 0.0;
        barEvery = std::clamp (settings.barEvery, 1, 64);

        const double swingPercent = std::isfinite (settings.swingPercent) ? settings.swingPercent : 50.0;
        swing = Swing (std::clamp (swingPercent, 50.0, 75.0) / 100.0,
                       settings.swingUnit == SyncSwingUnit::eighth ? 1.0 : 0.5);

        start = settings.start;
        square = settings.shape == SyncShape::square;
        right = settings.right;
        silentIdle = settings.idle == SyncIdle::silent;

        const double sign = settings.negativePolarity ? -1.0 : 1.0;
        gain = sign * double (levelGain);
        highLevel = static_cast<float> (gain);

        const double widthSamples = std::clamp (settings.widthMs, 0.0, 1000.0) / 1000.0 * sampleRate;
        squareWidth =
            std::isfinite (widthSamples) ? std::max (1u, static_cast<uint32_t> (std::lround (widthSamples))) : 1u;
    }

    /** A pulse's sample: the classic pulse's entry times the gain, rounded
        once to float, as the classic clock computes it; or the square's level.
    */
    float pulseSample (uint32_t index) const noexcept
    {
        return square ? highLevel : static_cast<float> (pulseShape::table[index] * gain);
    }

    /** The longest pulse of this block's shape. */
    uint32_t longestPulse() const noexcept { return square ? squareWidth : static_cast<uint32_t> (pulseShape::length); }

    /** A pulse's length where ticks come spacing quarter notes apart. */
    uint32_t pulseLength (double spacing) const noexcept
    {
        if (! square)
            return pulseShape::lengthFor (spacing, increment);

        // The square ends halfway to the next tick at the latest (a tempo of
        // 0, or below, leaves it whole).
        const double halfway = std::floor (spacing / increment / 2.0);

        if (! (increment > 0.0 && halfway < double (squareWidth)))
            return squareWidth;

        return halfway >= 1.0 ? static_cast<uint32_t> (halfway) : 1u;
    }

    float idleSample (bool& signToggle) const noexcept { return silentIdle ? 0.0f : idleSignal::next (signToggle); }

    /** The position's phase in its bar, counted from the bar's origin. */
    double positionInBar (double position) const noexcept
    {
        const double inBar = exactRemainder (position - barOrigin, barLength);
        return inBar < 0.0 ? inBar + barLength : inBar;
    }

    /** Whether a bar that starts at a position (up to an increment past the
        start) is one the Bar output pulses on.
    */
    bool barPulsesAt (double position) const noexcept
    {
        if (barEvery == 1)
            return true;

        const double bar =
            barNumberAtOrigin + std::round ((position - positionInBar (position) - barOrigin) / barLength);
        return std::isfinite (bar) && std::fmod (bar, double (barEvery)) == 0.0;
    }

    /** Where a position is between a clock's ticks, spacing apart, on the
        swung grid, and how far that grid moves while the position moves by
        one; with where the position is in its bar and pair, for
        distanceToNextTick.
    */
    struct TickPhase
    {
        double phase;
        double rate = 1.0;
        double inBar = 0.0;
        double straightInBar = 0.0;
        double pairStart = 0.0;
    };

    TickPhase tickPhaseOf (double position, double spacing) const noexcept
    {
        if (! swing.isOn())
            return { exactRemainder (position, spacing) };

        const double inBar = positionInBar (position);
        const auto straight = swing.straightOf (inBar, barLength);
        const double phase = exactRemainder (position - inBar + straight.inBar, spacing);
        return { phase, straight.rate, inBar, straight.inBar, straight.pairStart };
    }

    /** How far a position is from the next tick, given its tick phase; never
        past the bar's end, where the pairs start anew.
    */
    double distanceToNextTick (const TickPhase& tick, double spacing) const noexcept
    {
        if (! swing.isOn())
            return spacing - tick.phase;

        const double next = swing.playedOf (tick.straightInBar - tick.phase + spacing, tick.pairStart, barLength);
        return std::min (next, barLength) - tick.inBar;
    }

    /** The host's bar length, or 4/4 for a time signature no bar can have. */
    static double hostBarLength (const SyncTransport& host) noexcept
    {
        const bool validDenominator =
            host.denominator > 0 && host.denominator <= 64 && (host.denominator & (host.denominator - 1)) == 0;

        if (host.numerator < 1 || host.numerator > 256 || ! validDenominator)
            return 4.0;

        return musicalTime::quarterNotesPerBar (host.numerator, host.denominator);
    }

    double increment = 0.0;
    double samplesPerQuarterNote = 0.0; // for estimates only
    double startPosition = 0.0;
    double lead = 0.0; // how far ahead of the host a negative offset plays
    double tickLength = 0.0;
    double halfTickLength = 0.0;
    bool catchesUp = true;
    double barLength = 4.0;
    double barOrigin = 0.0;
    double barNumberAtOrigin = 0.0;
    int barEvery = 1;
    Swing swing;
    SyncStart start = SyncStart::nextBar;
    bool square = false;
    SyncRightOutput right = SyncRightOutput::clock;
    bool silentIdle = false;
    double gain = 1.0;
    float highLevel = 1.0f;
    uint32_t squareWidth = 1;
};

} // namespace quaverline
