#pragma once

#include "engine/SyncClockRenderer.h"
#include "engine/TransportFollower.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

namespace quaverline
{

/** Quaverline Sync's signal for quaverline-render: the engine, reading the
    simulated host's play head as Quaverline Sync's processor reads a host's.
*/
class SyncRendering
{
public:
    explicit SyncRendering (const RenderOptions& options);

    /** Renders the next block: the clock on the first channel, the right output
        on the second, silence on any others.
    */
    void render (juce::AudioBuffer<float>& buffer, const juce::AudioPlayHead& playHead);

    /** The settings, as the summary line names them. */
    std::string describe() const;

    int pulsesPerQuarterNote() const noexcept { return settings.pulsesPerQuarterNote; }

private:
    RenderOptions options;
    SyncSettings settings;
    SyncClockRenderer renderer;
    TransportFollower follower;
};

} // namespace quaverline
