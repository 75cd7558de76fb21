#include "engine/SyncClockRenderer.h"

#include "engine/BarTicks.h"
#include "engine/ExactRemainder.h"
#include "engine/IdleSignal.h"
#include "engine/PositionBounds.h"
#include "engine/PositionRun.h"
#include "engine/PulseShape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quaverline
{

namespace
{
using barTicks::doubleRateEndPhase;
constexpr double barTickLength = barTicks::length;

/** How many samples from now on stay short of a point a distance ahead.
    Only an estimate: the proofs check it, and one that is a little off costs
    no more than a sample decided on its own.
*/
int64_t samplesShortOf (double distance, const SyncBlock& block) noexcept
{
    // Truncated: where the distance is a whole number of samples, the last
    // sample lands on the point and the proof sends it to be decided alone.
    const double samples = distance * block.samplesPerQuarterNote;
    return samples >= 1.0 ? static_cast<int64_t> (std::min (samples, 1.0e15)) : 0;
}

void writeIdle (float* output, int64_t count, bool& signToggle, const SyncBlock& block) noexcept
{
    if (block.silentIdle)
        std::fill_n (output, count, 0.0f);
    else
        idleSignal::fill (output, count, signToggle);
}

void writePulse (float* output, int64_t count, uint32_t index, const SyncBlock& block) noexcept
{
    if (block.square)
    {
        std::fill_n (output, count, block.highLevel);
        return;
    }

    // At the classic level the pulse is the classic clock's own.
    if (block.gain == pulseShape::gain)
    {
        std::copy_n (pulseShape::samples.begin() + index, count, output);
        return;
    }

    for (int64_t i = 0; i < count; ++i)
        output[i] = block.pulseSample (index + static_cast<uint32_t> (i));
}
} // namespace

void SyncClockRenderer::setSampleRate (double newSampleRate) noexcept
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
}

double SyncClockRenderer::getSampleRate() const noexcept
{
    return sampleRate.load (std::memory_order_relaxed);
}

void SyncClockRenderer::render (float* left,
                                float* right,
                                int numSamples,
                                const SyncTransport& host,
                                const SyncSettings& settings) noexcept
{
    if (numSamples <= 0 || left == nullptr)
        return;

    if (right == left)
        right = nullptr;

    const bool secondClockOut = right != nullptr && settings.right == SyncRightOutput::clock2;
    renderClock (left, secondClockOut ? nullptr : right, numSamples, host, settings);

    // Clock 2 is the same clock at its own resolution, with its own machine;
    // one that is not heard waits to lock on afresh.
    if (secondClockOut)
    {
        auto secondSettings = settings;
        secondSettings.pulsesPerQuarterNote = settings.pulsesPerQuarterNote2;
        std::swap (clock, secondClock);
        renderClock (right, nullptr, numSamples, host, secondSettings);
        std::swap (clock, secondClock);
    }
    else
    {
        secondClock.stop();
    }

    status.store (! host.transport.isRunning ? Status::stopped : (clock.counting ? Status::running : Status::waiting),
                  std::memory_order_relaxed);
}

void SyncClockRenderer::renderClock (float* left,
                                     float* right,
                                     int numSamples,
                                     const SyncTransport& host,
                                     const SyncSettings& settings) noexcept
{
    if (host.transport.isRunning)
    {
        Outputs outputs { left, right };
        renderRunning (
            outputs, numSamples, SyncBlock (host, settings, getSampleRate(), levelGain.of (settings.levelDb)));
    }
    else
    {
        renderStopped (left, right, numSamples, settings);
    }
}

void SyncClockRenderer::renderStopped (float* left, float* right, int numSamples, const SyncSettings& settings) noexcept
{
    clock.stop();
    barPulse = {};

    // A stopped block starts on the negative half of the idle signal; the run
    // line is low.
    if (settings.idle == SyncIdle::silent)
    {
        std::fill (left, left + numSamples, 0.0f);
    }
    else
    {
        bool signToggle = true;
        idleSignal::fill (left, numSamples, signToggle);
    }

    if (right != nullptr)
        std::copy (left, left + numSamples, right);
}

void SyncClockRenderer::renderRunning (Outputs& outputs, int numSamples, const SyncBlock& block) noexcept
{
    // A pulse in progress when the shape or width changed is cut to what the
    // new one allows: a classic pulse has no samples past its table.
    clock.pulse.length = std::min (clock.pulse.length, block.longestPulse());
    barPulse.length = std::min (barPulse.length, block.longestPulse());

    const bool hasRight = outputs.right != nullptr;
    PositionCursor positions (block.startPosition, numSamples - 1, block.increment);

    for (int64_t sample = 0; sample < numSamples;)
    {
        const double position = positions.at (sample);
        const auto quiet = quietStretch (position, numSamples - sample, hasRight, block);

        if (quiet > 0)
        {
            renderQuietly (outputs, sample, quiet, clock.counting && position >= 0.0, block);
            sample += quiet;
        }
        else
        {
            renderSample (outputs, sample++, position, block);
        }
    }
}

int64_t SyncClockRenderer::quietStretch (double position,
                                         int64_t remaining,
                                         bool hasRight,
                                         const SyncBlock& block) const noexcept
{
    // Without a positive, finite increment, or at a position that is not a
    // number, every sample is decided on its own. From a position of 0 or
    // more, the positions only grow.
    if (! (block.increment > 0.0 && block.increment < std::numeric_limits<double>::infinity() &&
           std::isfinite (position)))
        return 0;

    if (position < 0.0)
        return quietBeforePosition (position, remaining, hasRight, block);

    return clock.counting ? quietWhileCounting (position, remaining, hasRight, block)
                          : quietWhileWaiting (position, remaining, block);
}

int64_t SyncClockRenderer::quietBeforePosition (double position,
                                                int64_t count,
                                                bool hasRight,
                                                const SyncBlock& block) const noexcept
{
    // In the pre-roll the clock waits; a bar pulse under way goes on.
    count = std::min (count, samplesShortOf (-position, block));

    if (hasRight && block.right == SyncRightOutput::bar && barPulse.active)
        count = std::min<int64_t> (count, barPulse.remaining());

    return count > 0 && PositionBounds (position, 0, count - 1, block.increment).high < 0.0 ? count : 0;
}

int64_t SyncClockRenderer::quietWhileWaiting (double position, int64_t count, const SyncBlock& block) const noexcept
{
    if (block.start == SyncStart::atOnce)
        return 0;

    const double inBar = block.positionInBar (position);

    if (block.start == SyncStart::nextBeat)
    {
        const double inBeat = exactRemainder (inBar, 1.0);

        if (barTicks::at (inBeat) == 0)
            return 0;

        count = std::min (count, samplesShortOf (std::min (1.0 - inBeat, block.barLength - inBar), block));

        if (count <= 0)
            return 0;

        const auto bar = PositionBounds (position, 0, count - 1, block.increment)
                             .phasesFrom (position, inBar, block.barLength, block.barOrigin);
        return bar.known && bar.in (1.0).within (barTickLength, 1.0) ? count : 0;
    }

    // The next bar: waiting for bar tick 0, or for the tick one sixteenth in.
    const auto barTick = barTicks::at (inBar);
    constexpr auto catchUpTick = barTicks::doubleRateStartTick;

    if (ClockMachine::locksOnAt (barTick, block.catchesUp))
        return 0;

    const bool beforeCatchUp = block.catchesUp && barTick < catchUpTick;
    const bool afterCatchUp = block.catchesUp && barTick > catchUpTick;
    const double from = double (afterCatchUp ? catchUpTick + 1 : 1) * barTickLength;
    const double to =
        beforeCatchUp ? std::min (double (catchUpTick) * barTickLength, block.barLength) : block.barLength;
    count = std::min (count, samplesShortOf (to - inBar, block));

    if (count <= 0)
        return 0;

    const auto bar = PositionBounds (position, 0, count - 1, block.increment)
                         .phasesFrom (position, inBar, block.barLength, block.barOrigin);
    return bar.within (from, to) ? count : 0;
}

int64_t SyncClockRenderer::quietWhileCounting (double position,
                                               int64_t count,
                                               bool hasRight,
                                               const SyncBlock& block) const noexcept
{
    const double increment = block.increment;
    const double spacing = clock.doubleRate ? block.halfTickLength : block.tickLength;
    const bool barOutput = hasRight && block.right == SyncRightOutput::bar;
    const bool waitsForBar = barOutput && ! barPulse.active;

    // A pulse under way goes on to its end, which is decided on its own; between
    // pulses, the stretch ends short of the next tick and the next bar start.
    const auto tick = clock.pulse.active ? SyncBlock::TickPhase { 0.0 } : block.tickPhaseOf (position, spacing);
    const bool swung = block.swing.isOn();

    if (clock.pulse.active)
        count = std::min<int64_t> (count, clock.pulse.remaining());
    else if (tick.phase <= increment * (swung ? 3.0 : 1.0)) // the swung grid moves up to twice as fast
        return 0;
    else
        count = std::min (count, samplesShortOf (block.distanceToNextTick (tick, spacing), block));

    if (barOutput && barPulse.active)
        count = std::min<int64_t> (count, barPulse.remaining());

    const double inBar = clock.doubleRate || waitsForBar ? block.positionInBar (position) : 0.0;

    if (clock.doubleRate)
        count = std::min (count, samplesShortOf (doubleRateEndPhase - inBar, block));

    if (waitsForBar)
    {
        if (inBar <= increment)
            return 0;

        count = std::min (count, samplesShortOf (block.barLength - inBar, block));
    }

    if (count <= 0)
        return 0;

    PositionBounds bounds (position, 0, count - 1, increment);

    if (! (bounds.high < 1.0e15))
        return 0;

    // On the swung grid, the phase at the stretch's last position (at most)
    // has grown from the first's and is still short of the next tick, by far
    // more than the grid's rounding; where that is in doubt, the stretch stops
    // two samples short of the tick instead. A sample moves by less than a
    // billionth of the position, or is decided on its own.
    if (! clock.pulse.active && swung)
    {
        if (! (increment > bounds.high * 1.0e-9))
            return 0;

        const double atEnd = block.tickPhaseOf (bounds.high, spacing).phase;

        if (! (atEnd > tick.phase && atEnd < spacing - 1.0e-12 * (bounds.high + 1.0)))
        {
            count = std::min (count, samplesShortOf (block.distanceToNextTick (tick, spacing), block) - 2);

            if (count <= 0)
                return 0;

            bounds = PositionBounds (position, 0, count - 1, increment);
        }
    }

    if (! clock.pulse.active && ! swung &&
        ! bounds.phasesFrom (position, tick.phase, spacing).within (increment, spacing))
        return 0;

    if (clock.doubleRate || waitsForBar)
    {
        const auto bar = bounds.phasesFrom (position, inBar, block.barLength, block.barOrigin);

        if (clock.doubleRate && ! bar.within (-1.0, doubleRateEndPhase))
            return 0;

        if (waitsForBar && ! bar.within (increment, block.barLength))
            return 0;
    }

    return count;
}

void SyncClockRenderer::renderQuietly (Outputs& outputs,
                                       int64_t first,
                                       int64_t count,
                                       bool counts,
                                       const SyncBlock& block) noexcept
{
    float* const left = outputs.left + first;

    if (counts && clock.pulse.active)
        writePulse (left, count, clock.pulse.take (count), block);
    else
        writeIdle (left, count, outputs.leftToggle, block);

    if (outputs.right == nullptr)
        return;

    float* const right = outputs.right + first;

    switch (block.right)
    {
        case SyncRightOutput::clock:
        case SyncRightOutput::clock2: // rendered on its own: never here
            std::copy_n (left, count, right);
            break;

        case SyncRightOutput::run:
            if (counts)
                std::fill_n (right, count, block.highLevel);
            else
                writeIdle (right, count, outputs.rightToggle, block);

            break;

        case SyncRightOutput::bar:
            if (barPulse.active)
                writePulse (right, count, barPulse.take (count), block);
            else
                writeIdle (right, count, outputs.rightToggle, block);

            break;
    }
}

void SyncClockRenderer::renderSample (Outputs& outputs, int64_t i, double position, const SyncBlock& block) noexcept
{
    // In the pre-roll, and at positions that are not numbers, the clock waits.
    const bool valid = position >= 0.0 && std::isfinite (position);
    const bool wasCounting = clock.counting;

    if (valid && ! clock.counting)
        lockOn (position, block);

    const bool clockRuns = valid && clock.counting;
    bool barStarts = false;
    uint32_t barPulseLength = 0;

    if (clockRuns)
    {
        if (clock.doubleRate)
            clock.reachBarTick (barTicks::at (block.positionInBar (position)));

        // Counting that starts up to the lead past a tick sends that tick at
        // once: with no offset it would have been on time.
        const double spacing = clock.doubleRate ? block.halfTickLength : block.tickLength;
        const double lead = wasCounting ? 0.0 : block.lead;

        // On the swung grid a sample moves by its increment times the grid's rate.
        const auto tick = block.tickPhaseOf (position, spacing);

        if (ClockMachine::isDue (tick.phase, (block.increment + lead) * tick.rate))
            clock.pulse.trigger (block.pulseLength (spacing / tick.rate));

        // The bar pulse is the bar start's own, on the clock's tick grid or
        // between its ticks, decided as a tick is.
        if (block.right == SyncRightOutput::bar)
        {
            barStarts = ClockMachine::isDue (block.positionInBar (position), block.increment + lead) &&
                        block.barPulsesAt (position);
            barPulseLength = block.pulseLength (spacing);
        }
    }

    const auto index = clockRuns ? clock.pulse.next() : -1;
    outputs.left[i] = index >= 0 ? block.pulseSample (uint32_t (index)) : block.idleSample (outputs.leftToggle);

    if (outputs.right == nullptr)
        return;

    if (block.right == SyncRightOutput::bar)
    {
        if (barStarts)
            barPulse.trigger (barPulseLength);

        const auto barIndex = barPulse.next();
        outputs.right[i] =
            barIndex >= 0 ? block.pulseSample (uint32_t (barIndex)) : block.idleSample (outputs.rightToggle);
    }
    else if (block.right == SyncRightOutput::run)
    {
        outputs.right[i] = clockRuns ? block.highLevel : block.idleSample (outputs.rightToggle);
    }
    else
    {
        outputs.right[i] = outputs.left[i];
    }
}

void SyncClockRenderer::lockOn (double position, const SyncBlock& block) noexcept
{
    // Where counting may start is measured in the classic clock's ticks,
    // whatever the resolution: its first 24th of a bar (or of a beat), or its
    // 24th at one sixteenth in, to catch up from.
    const double inBar = block.positionInBar (position);
    const auto barTick = barTicks::at (inBar);

    switch (block.start)
    {
        case SyncStart::atOnce:
            startCounting (false);
            break;

        case SyncStart::nextBar:
            if (ClockMachine::locksOnAt (barTick, block.catchesUp))
                startCounting (barTick == barTicks::doubleRateStartTick);

            break;

        case SyncStart::nextBeat:
            if (barTicks::at (exactRemainder (inBar, 1.0)) == 0)
                startCounting (false);

            break;
    }
}

void SyncClockRenderer::startCounting (bool atDoubleRate) noexcept
{
    clock.startCounting (atDoubleRate);
    barPulse = {};
}

} // namespace quaverline
