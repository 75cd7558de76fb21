/*
 * Measures how far a recording of the calibration pulses lags the sending. Both signals have their
 * pulses found the same way. The latency comes from the clock measurement of the recorded pulses
 * with the sent ones as reference.
 */
#include "tools/pulses/RoundTrip.h"

#include "tools/pulses/RecordingAnalysis.h"

#include <cmath>

namespace quaverline
{

CalibrationPulses CalibrationPulses::at (double sampleRate) noexcept
{
    CalibrationPulses pulses;
    // At 48000 Hz the pulses come every 24000 samples and are 480 wide.
    pulses.spacing = std::max<int64_t> (2, std::llround (sampleRate / 2.0));
    pulses.width = std::max<int64_t> (1, std::llround (sampleRate / 100.0));
    return pulses;
}

std::optional<RoundTrip>
    measureRoundTrip (const CalibrationPulses& sent, const std::vector<float>& recorded, double sampleRate)
{
    std::vector<float> sentSignal (size_t (sent.length()));

    for (size_t n = 0; n < sentSignal.size(); ++n)
        sentSignal[n] = sent.sampleAt (int64_t (n));

    const auto ours = findPulses (Recording { sampleRate, { sentSignal } }, {});
    const auto theirs = findPulses (Recording { sampleRate, { recorded } }, {});

    // measureClock needs at least two pulses, so fewer recorded pulses give nothing.
    if (! ours || ! theirs || theirs->pulses.size() < 2)
        return std::nullopt;

    const auto report = measureClock (*theirs, sampleRate, {}, &*ours);

    // Without a latency from measureClock there is no round trip to report.
    if (! report.latencyMeanSamples)
        return std::nullopt;

    return RoundTrip {
        *report.latencyMeanSamples, *report.latencyMinSamples, *report.latencyMaxSamples, theirs->pulses.size()
    };
}

} // namespace quaverline
