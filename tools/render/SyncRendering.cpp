/*
 * Runs Quaverline Sync's engine for the render tool, one block at a time. Each block's transport
 * is read from the simulated play head through syncTransportFor, with the follower member carried
 * from call to call, and the renderer then writes the left and right outputs. Settings are derived
 * once, at construction, from the options. describe turns the same values back into text for the
 * summary line.
 */
#include "tools/render/SyncRendering.h"

#include "plugin/HostReport.h"

namespace quaverline
{

SyncRendering::SyncRendering (const RenderOptions& renderOptions)
    : options (renderOptions)
    , settings (syncParameters::settingsFrom (options.sync.value_or (syncParameters::defaults())))
{
    // The sample rate is set here, once, before any block is rendered.
    renderer.setSampleRate (options.sampleRate);
}

void SyncRendering::render (juce::AudioBuffer<float>& buffer, const juce::AudioPlayHead& playHead)
{
    const auto host =
        syncTransportFor (askPlayHead (&playHead), false, follower, buffer.getNumSamples(), options.sampleRate);
    // A one-channel buffer gets no right output; the renderer is given a null pointer for it.
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    renderer.render (buffer.getWritePointer (0), right, buffer.getNumSamples(), host, settings);

    // Starts at channel 2 because channels 0 and 1 carry the two outputs.
    for (int channel = 2; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

std::string SyncRendering::describe() const
{
    // Dereferences options.sync without checking it, so it relies on Sync values being present, as
    // they are whenever main builds this class.
    const auto& values = *options.sync;
    std::string text;

    for (int index = 0; index < syncParameters::count; ++index)
    {
        const auto* name = syncParameters::rule (index).name;
        auto valueText = syncParameters::textFor (index, values[size_t (index)]);

        // A negative barIndex means the bar follows the host, so the host's meter is added, for
        // example " (4/4)".
        if (index == syncParameters::bar && settings.barIndex < 0)
            valueText += " (" + std::to_string (options.hostMeter.numerator) + "/" +
                         std::to_string (options.hostMeter.denominator) + ")";

        text += (text.empty() ? "" : ", ") + std::string (name) + " " + valueText;
    }

    return text;
}

} // namespace quaverline
