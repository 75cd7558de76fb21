#pragma once

#include "engine/MusicalTime.h"
#include "tools/common/ClockOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace quaverline
{

/** A host transport that plays at a fixed tempo from a start position, in a
    meter whose bars it reports. Like a host, it computes each block's position
    from the sample count rather than by summing block lengths, and the bar
    start from the position. Both clocks render through it.
*/
class SimulatedTransport final : public juce::AudioPlayHead
{
public:
    SimulatedTransport (double bpmToUse, double startPositionInQuarterNotes, double sampleRateToUse, Meter meterToUse)
        : bpm (bpmToUse)
        , startPosition (startPositionInQuarterNotes)
        , sampleRate (sampleRateToUse)
        , meter (meterToUse)
    {
    }

    /** Moves the transport on by one block. */
    void advance (int numSamples) noexcept { samplePosition += numSamples; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (bpm);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (double (samplePosition) / sampleRate);
        const double position = startPosition + musicalTime::quarterNotesIn (double (samplePosition), bpm, sampleRate);
        const double barLength = musicalTime::quarterNotesPerBar (meter.numerator, meter.denominator);
        info.setPpqPosition (position);
        info.setPpqPositionOfLastBarStart (std::floor (position / barLength) * barLength);
        info.setBarCount (static_cast<juce::int64> (std::floor (position / barLength)));
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { meter.numerator, meter.denominator });
        return info;
    }

private:
    double bpm, startPosition, sampleRate;
    Meter meter;
    juce::int64 samplePosition = 0;
};

} // namespace quaverline
