#include "engine/ClockRenderer.h"

#include "engine/BarTicks.h"
#include "engine/ClockMachine.h"
#include "engine/ExactRemainder.h"
#include "engine/IdleSignal.h"
#include "engine/MusicalTime.h"
#include "engine/PositionBounds.h"
#include "engine/PulseShape.h"
#include "engine/RunSearch.h"
#include "engine/TimeSignature.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace quaverline
{

namespace
{
using namespace runSearch;

// The pulse grid's spacing is the float value of 1/24 (and 1/48) widened to
// double: a little longer than the exact tick, so the pulses drift behind the
// bar grid by about 3e-8 quarter notes per quarter note. Hardware synced to
// earlier releases expects exactly these sample positions.
constexpr double tickLength = 0.0416666679084300994873046875;
constexpr double halfTickLength = 0.02083333395421504974365234375;

using barTicks::doubleRateEndTick;
using barTicks::doubleRateStartTick;

/** Where a position is in the spacing between pulses, as every sample's
    decision computes it: the tick phase, or its phase in the half tick.
*/
double triggerPhaseOf (double position, bool atDoubleRate) noexcept
{
    // The half tick is exactly half the tick, and remainders are exact, so the
    // phase in the half tick of the tick phase is the phase in the half tick.
    return exactRemainder (position, atDoubleRate ? halfTickLength : tickLength);
}

} // namespace

void ClockRenderer::setSampleRate (double newSampleRate) noexcept
{
    sampleRate.store (newSampleRate, std::memory_order_relaxed);
}

double ClockRenderer::getSampleRate() const noexcept
{
    return sampleRate.load (std::memory_order_relaxed);
}

void ClockRenderer::render (float* output,
                            int numSamples,
                            const TransportState& transport,
                            uint8_t timeSignatureIndex) noexcept
{
    if (numSamples <= 0)
        return;

    if (transport.isRunning)
        renderRunning (output, numSamples, transport, timeSignatureIndex);
    else
        renderStopped (output, numSamples);
}

void ClockRenderer::renderStopped (float* output, int numSamples) noexcept
{
    clock.stop();

    // A stopped block starts on the negative half of the idle signal.
    bool signToggle = true;
    idleSignal::fill (output, numSamples, signToggle);
}

struct ClockRenderer::Block
{
    Block (float* blockOutput, int blockLength, const TransportState& transport, double rate, uint8_t index) noexcept
        : output (blockOutput)
        , numSamples (blockLength)
        , increment (musicalTime::quarterNotesPerSample (transport.bpm, rate))
        , barLength (timeSignature::quarterNotesPerBar (index))
        , runsApply (increment > 0.0 && std::isfinite (increment))
        , anchorPosition (transport.ppqPosition)
        , anchorRun { anchorPosition, increment, -1, -1 }
    {
    }

    /** Whether the samples from first to last clearly stay before the end of
        double rate (below bar tick 12, in one bar): a property of their
        positions, so one proof for the whole block serves every stretch of it.
    */
    bool clearOfDoubleRateEnd (int64_t first, int64_t last) const noexcept
    {
        return PositionBounds (anchorPosition, first - anchorSample, last - anchorSample, increment)
            .withinOnePeriod (barLength, 0.0, barTicks::doubleRateEndPhase);
    }

    /** Estimates need positions that stay finite to the end of the block: a
        position that overflows is idle, even in the middle of a pulse.
    */
    bool estimatesApply (bool counting) const noexcept
    {
        return runsApply && counting && anchorPosition > 0.0 &&
               anchorPosition + double (numSamples - anchorSample) * increment < 1.0e300;
    }

    float* output;
    int64_t numSamples;
    double increment;
    double barLength;
    bool signToggle = false;

    // Positions accumulate by repeated addition, sample after sample: the pulse
    // positions that slaved hardware has always seen depend on it. Runs give
    // those same positions without the additions; where no run can be proven
    // (pre-roll, position 0, not a number, a tie), samples are decided one by one.
    bool runsApply;

    // The one position known exactly, and its sample. Pulses at the normal rate
    // and idle stretches clearly without a pulse need no exact position: it is
    // worked out only when a decision comes near.
    double anchorPosition;
    int64_t anchorSample = 0;

    // The run through the anchor, worked out once it is needed, so that moving
    // the anchor on inside it costs no more than a multiplication.
    PositionRun anchorRun;

    // Where an idle stretch stopped short of the tick expected on this sample:
    // the samples up to it are decided one by one from the anchor's run.
    int64_t expectedTick = -1;

    bool wholeBlockClearOfDoubleRateEnd = false;

    /** The period in which the idle signal last ran out of a run without a
        pulse, so that the next run need not look again while clearly in it.
    */
    Period idlePeriod;

    /** Whether the run about to be rendered clearly ends before double rate does. */
    bool runBeforeDoubleRateEnds = false;
};

void ClockRenderer::renderRunning (float* output,
                                   int numSamples,
                                   const TransportState& transport,
                                   uint8_t timeSignatureIndex) noexcept
{
    Block block (output, numSamples, transport, getSampleRate(), timeSignatureIndex);
    block.wholeBlockClearOfDoubleRateEnd = clock.doubleRate && block.runsApply && block.anchorPosition > 0.0 &&
                                           block.clearOfDoubleRateEnd (0, numSamples - 1);

    for (int64_t sample = 0; sample < numSamples;)
    {
        const bool estimatesApply = block.estimatesApply (clock.counting);

        if (block.runsApply && block.anchorRun.first != block.anchorSample)
            block.anchorRun =
                PositionRun::startingAt (block.anchorPosition, block.anchorSample, numSamples - 1, block.increment);

        if (estimatesApply &&
            (decideNearTick (block, sample) || continuePulse (block, sample) || idleUpToTick (block, sample)))
            continue;

        renderFromAnchor (block, sample, estimatesApply);
    }
}

bool ClockRenderer::clearlyBeforeDoubleRateEnds (const Block& block, int64_t first, int64_t last) const noexcept
{
    return ! clock.doubleRate || block.wholeBlockClearOfDoubleRateEnd || block.clearOfDoubleRateEnd (first, last);
}

bool ClockRenderer::decideNearTick (Block& block, int64_t& sample) noexcept
{
    if (clock.pulse.active || sample > block.expectedTick || sample > block.anchorRun.last ||
        ! clearlyBeforeDoubleRateEnds (block, sample, sample))
        return false;

    // The sample's own decision, as the sample-by-sample renderer makes it.
    if (ClockMachine::isDue (triggerPhaseOf (block.anchorRun.at (sample), clock.doubleRate), block.increment))
    {
        clock.pulse.trigger (pulseShape::lengthFor (clock.doubleRate ? halfTickLength : tickLength, block.increment));
        block.expectedTick = -1;
    }
    else
    {
        block.output[sample++] = idleSignal::next (block.signToggle);
    }

    return true;
}

bool ClockRenderer::continuePulse (Block& block, int64_t& sample) noexcept
{
    if (! clock.pulse.active)
        return false;

    const auto count =
        clock.pulse.sounding() ? std::min<int64_t> (clock.pulse.remaining(), block.numSamples - sample) : int64_t (1);

    if (! clearlyBeforeDoubleRateEnds (block, sample, sample + count - 1))
        return false;

    if (clock.pulse.sounding())
    {
        std::copy_n (pulseShape::samples.begin() + clock.pulse.take (count), count, block.output + sample);
    }
    else
    {
        clock.pulse.next(); // the sample after a pulse is idle
        block.output[sample] = idleSignal::next (block.signToggle);
    }

    sample += count;
    return true;
}

bool ClockRenderer::idleUpToTick (Block& block, int64_t& sample) noexcept
{
    if (clock.pulse.active || block.expectedTick >= 0)
        return false;

    // Idle up to two samples before the tick expected next, if nothing can
    // happen there for certain; those two are decided one by one.
    const double spacing = clock.doubleRate ? halfTickLength : tickLength;
    const double estimate = block.anchorPosition + double (sample - block.anchorSample) * block.increment;
    const double phase = exactRemainder (estimate, spacing);

    // A tick due on this sample or the next is decided there, without a proof that must fail.
    if (phase <= 2.0 * block.increment)
        return false;

    const double samplesToTick = (spacing - phase) / block.increment;
    // Not a number where the estimate overflows: no tick in sight.
    const auto tick = sample + static_cast<int64_t> (std::ceil (samplesToTick < 1.0e15 ? samplesToTick : 1.0e15));
    const auto idleLast = std::min<int64_t> (block.numSamples - 1, tick - 2);

    if (idleLast < sample ||
        ! PositionBounds (
              block.anchorPosition, sample - block.anchorSample, idleLast - block.anchorSample, block.increment)
              .withinOnePeriod (spacing, block.increment, spacing) ||
        ! clearlyBeforeDoubleRateEnds (block, sample, idleLast))
        return false;

    idleSignal::fill (block.output + sample, idleLast - sample + 1, block.signToggle);
    sample = idleLast + 1;
    block.expectedTick = tick;
    return true;
}

void ClockRenderer::renderFromAnchor (Block& block, int64_t& sample, bool estimatesApply) noexcept
{
    const auto& anchorRun = block.anchorRun;

    if (sample != block.anchorSample)
    {
        block.anchorPosition =
            sample <= anchorRun.last
                ? anchorRun.at (sample)
                : PositionRun::advance (block.anchorPosition, sample - block.anchorSample, block.increment);
        block.anchorSample = sample;
    }

    // Inside the anchor's run a run from any later sample has the same step
    // and the same end.
    const double position = block.anchorPosition;
    const auto run = ! block.runsApply ? PositionRun { position, block.increment, sample, sample }
                     : sample <= anchorRun.last
                         ? PositionRun { position, anchorRun.step, sample, anchorRun.last }
                         : PositionRun::startingAt (position, sample, block.numSamples - 1, block.increment);

    if (run.last == run.first)
    {
        block.output[sample] = renderRunningSample (position, block.increment, block.barLength, block.signToggle);
    }
    else
    {
        block.runBeforeDoubleRateEnds =
            clock.doubleRate && estimatesApply && clearlyBeforeDoubleRateEnds (block, sample, run.last);
        renderRun (run, block);
    }

    block.anchorPosition = run.at (run.last) + block.increment;
    sample = block.anchorSample = run.last + 1;
    block.expectedTick = -1;
}

/** The first sample of a run on bar tick 12 or later, found once: where
    double rate ends, if it is still on there.
*/
struct ClockRenderer::DoubleRateEnd
{
    const PositionRun& run;
    double barLength;
    int64_t end;

    int64_t from (int64_t sample) noexcept
    {
        if (end < sample)
            end = firstBarTickAtLeast (run, sample, run.last, doubleRateEndTick, barLength);

        return end;
    }
};

void ClockRenderer::renderRun (const PositionRun& run, Block& block) noexcept
{
    DoubleRateEnd doubleRateEnd { run, block.barLength, block.runBeforeDoubleRateEnds ? run.last + 1 : -1 };

    for (auto sample = run.first; sample <= run.last;)
    {
        if (! clock.counting)
            sample = waitForLockOn (run, block, sample);
        else if (clock.pulse.active)
            sample = finishPulse (run, block, sample, doubleRateEnd);
        else
            sample = idleToNextPulse (run, block, sample, doubleRateEnd);
    }
}

int64_t ClockRenderer::waitForLockOn (const PositionRun& run, Block& block, int64_t sample) noexcept
{
    // Idle up to the first sample on bar tick 0 or 6, where counting starts.
    auto lockOn = sample;

    while (lockOn <= run.last)
    {
        const auto barTick = barTicks::of (run.at (lockOn), block.barLength);

        if (ClockMachine::locksOnAt (barTick, true))
            break;

        lockOn = barTick < doubleRateStartTick
                     ? barTickAtLeastInBar (run, lockOn, run.last, doubleRateStartTick, block.barLength)
                     : nextPeriod (run,
                                   lockOn,
                                   run.last,
                                   block.barLength,
                                   [&] (double position) { return exactRemainder (position, block.barLength); });
    }

    idleSignal::fill (block.output + sample, lockOn - sample, block.signToggle);

    if (lockOn <= run.last)
        clock.startCounting (barTicks::of (run.at (lockOn), block.barLength) == doubleRateStartTick);

    return lockOn;
}

int64_t ClockRenderer::finishPulse (const PositionRun& run,
                                    Block& block,
                                    int64_t sample,
                                    DoubleRateEnd& doubleRateEnd) noexcept
{
    if (clock.pulse.sounding())
    {
        // The rest of the pulse; double rate may end on any of its samples.
        const auto count = std::min<int64_t> (clock.pulse.remaining(), run.last - sample + 1);

        if (clock.doubleRate && doubleRateEnd.from (sample) < sample + count)
            clock.endDoubleRate();

        std::copy_n (pulseShape::samples.begin() + clock.pulse.take (count), count, block.output + sample);
        return sample + count;
    }

    // The sample after a pulse is idle, whatever its phase.
    if (clock.doubleRate && doubleRateEnd.from (sample) == sample)
        clock.endDoubleRate();

    clock.pulse.next();
    block.output[sample] = idleSignal::next (block.signToggle);
    return sample + 1;
}

int64_t ClockRenderer::idleToNextPulse (const PositionRun& run,
                                        Block& block,
                                        int64_t sample,
                                        DoubleRateEnd& doubleRateEnd) noexcept
{
    // Idle up to the next pulse, or to the end of double rate, where the
    // spacing of the pulses changes.
    const auto idleEnd = clock.doubleRate ? doubleRateEnd.from (sample) : run.last + 1;
    const auto searchLast = std::min (idleEnd - 1, run.last);
    const bool atDoubleRate = clock.doubleRate;
    const double spacing = atDoubleRate ? halfTickLength : tickLength;
    const auto phaseOf = [atDoubleRate] (double position) { return triggerPhaseOf (position, atDoubleRate); };
    auto trigger = sample;

    while (trigger <= searchLast)
    {
        const double position = run.at (trigger);
        auto& period = block.idlePeriod;

        // Still clearly in a period whose phase was past the pulse window.
        if (period.length == spacing && period.clearlyContains (position) &&
            period.clearlyContains (run.at (searchLast)))
        {
            trigger = searchLast + 1;
            break;
        }

        const double phase = phaseOf (position);

        if (ClockMachine::isDue (phase, block.increment))
            break;

        period = { spacing, position, phase };
        trigger = endOfPeriod (run, trigger, searchLast, period, phaseOf);
    }

    if (trigger <= searchLast)
    {
        idleSignal::fill (block.output + sample, trigger - sample, block.signToggle);
        block.idlePeriod = {};
        clock.pulse.trigger (pulseShape::lengthFor (spacing, block.increment));
        return trigger;
    }

    const auto end = std::min (idleEnd, run.last + 1);
    idleSignal::fill (block.output + sample, end - sample, block.signToggle);

    if (idleEnd <= run.last)
        clock.endDoubleRate();

    return end;
}

float ClockRenderer::renderRunningSample (double position,
                                          double increment,
                                          double barLength,
                                          bool& signToggle) noexcept
{
    // Pre-roll, and positions that are not numbers (a host with a broken
    // transport, or a sample rate of 0 that made the increment infinite).
    if (! (position >= 0.0 && std::isfinite (position)))
        return idleSignal::next (signToggle);

    const auto barTick = barTicks::of (position, barLength);

    if (! clock.counting)
    {
        if (! ClockMachine::locksOnAt (barTick, true))
            return idleSignal::next (signToggle);

        clock.startCounting (barTick == doubleRateStartTick);
    }

    clock.reachBarTick (barTick);

    if (ClockMachine::isDue (triggerPhaseOf (position, clock.doubleRate), increment))
        clock.pulse.trigger (pulseShape::lengthFor (clock.doubleRate ? halfTickLength : tickLength, increment));

    const auto index = clock.pulse.next();
    return index >= 0 ? pulseShape::samples[size_t (index)] : idleSignal::next (signToggle);
}

} // namespace quaverline
