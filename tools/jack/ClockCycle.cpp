/*
 * Turns one JACK cycle into clock samples: render() reads JACK's transport through the reader and
 * passes it to renderTransport(), which also takes transports read elsewhere. Sync settings, fixed
 * at construction, choose between the sync renderer, which fills both ports, and the classic
 * clock, whose single output is copied to the right port.
 */
#include "tools/jack/ClockCycle.h"

#include "engine/MusicalTime.h"

#include <algorithm>

namespace quaverline
{

ClockCycle::ClockCycle (const JackOptions& options)
    : syncSettings (options.sync ? std::optional (syncParameters::settingsFrom (*options.sync)) : std::nullopt)
    , timeSignatureIndex (uint8_t (options.timeSignatureIndex))
    , reader (options.bpm)
{
}

void ClockCycle::render (float* left,
                         float* right,
                         jack_transport_state_t state,
                         const jack_position_t& position,
                         jack_nframes_t numFrames,
                         double sampleRate) noexcept
{
    renderTransport (left, right, reader.read (state, position, numFrames, sampleRate), numFrames, sampleRate);
}

void ClockCycle::renderTransport (float* left,
                                  float* right,
                                  const SyncTransport& transport,
                                  jack_nframes_t numFrames,
                                  double sampleRate) noexcept
{
    // Renderers are re-rated only on a change; the first cycle always re-rates, since
    // renderedSampleRate starts at 0.
    if (sampleRate != renderedSampleRate)
    {
        classicClock.setSampleRate (sampleRate);
        syncClock.setSampleRate (sampleRate);
        renderedSampleRate = sampleRate;
    }

    const auto length = int (numFrames);

    if (syncSettings)
    {
        syncClock.render (left, right, length, transport, *syncSettings);
    }
    else
    {
        classicClock.render (left, length, transport.transport, timeSignatureIndex);
        std::copy (left, left + length, right);
    }
}

int ClockCycle::pulsesPerQuarterNote() const noexcept
{
    // Without sync settings the classic clock runs at the engine's ticks per quarter note.
    return syncSettings ? syncSettings->pulsesPerQuarterNote : musicalTime::ticksPerQuarterNote;
}

} // namespace quaverline
