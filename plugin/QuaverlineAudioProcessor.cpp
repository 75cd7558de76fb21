#include "plugin/QuaverlineAudioProcessor.h"

#include "plugin/HostReport.h"
#include "plugin/TimeSignatureParameter.h"
#include "plugin/editor/QuaverlineEditor.h"
#include "plugin/identity/PluginIdentity.h"

#include <algorithm>

namespace quaverline
{

juce::AudioProcessor::BusesProperties QuaverlineAudioProcessor::makeBusesProperties()
{
    // A synthesizer: no input bus, one output bus.
    return BusesProperties().withOutput (
        identity::outputBusName, juce::AudioChannelSet::canonicalChannelSet (identity::outputChannels), true);
}

QuaverlineAudioProcessor::QuaverlineAudioProcessor()
    : ClockProcessor (makeBusesProperties())
{
    const auto normalisedFormat = wrapperType == wrapperType_VST3 || wrapperType == wrapperType_LV2;
    auto parameter = std::make_unique<TimeSignatureParameter> (timeSignature, normalisedFormat);
    timeSignatureParameter = parameter.get();
    addParameter (parameter.release());
}

QuaverlineAudioProcessor::~QuaverlineAudioProcessor() = default;

void QuaverlineAudioProcessor::prepareToPlay (double, int)
{
    // The wrappers store the host's rate in the processor just before they call
    // this; nothing else is reset, so a clock in progress carries on.
    renderer.setSampleRate (getSampleRate());
}

TransportState QuaverlineAudioProcessor::readTransport (int numSamples)
{
    return transportFor (askPlayHead (getPlayHead()),
                         wrapperType == wrapperType_LV2,
                         transportFollower,
                         numSamples,
                         renderer.getSampleRate());
}

void QuaverlineAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numSamples = buffer.getNumSamples();
    const auto numChannels = buffer.getNumChannels();
    const auto numOutputs = std::min (getTotalNumOutputChannels(), numChannels);
    auto* const* channels = buffer.getArrayOfWritePointers();

    if (numSamples <= 0 || numOutputs <= 0 || channels == nullptr)
        return;

    // Channels beyond the output buses (host scratch channels) carry silence.
    // A wrapper may hand over null channels (a bus the host has not given
    // buffers for): those are left alone.
    for (auto channel = numOutputs; channel < numChannels; ++channel)
        if (channels[channel] != nullptr)
            std::fill (channels[channel], channels[channel] + numSamples, 0.0f);

    // Render once into the first channel there is and copy it: every output
    // carries the same clock, and the audio thread needs no scratch memory.
    // The transport is read even when no channel has a buffer, so that a
    // follower carrying the position on stays in step.
    const auto transport = readTransport (numSamples);
    float* rendered = nullptr;

    for (auto channel = 0; channel < numOutputs; ++channel)
    {
        auto* const destination = channels[channel];

        if (destination == nullptr)
            continue;

        if (rendered == nullptr)
        {
            rendered = destination;
            renderer.render (rendered, numSamples, transport, timeSignature.getIndex());
        }
        else if (destination != rendered)
        {
            std::copy (rendered, rendered + numSamples, destination);
        }
    }
}

bool QuaverlineAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // VST 2.4 hosts see a fixed stereo output (the face refuses speaker
    // arrangements); every other face may ask the output bus for any layout.
    if (wrapperType == wrapperType_VST)
        return layouts.inputBuses.isEmpty() && layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();

    return true;
}

bool QuaverlineAudioProcessor::silenceInProducesSilenceOut() const
{
    return false;
}

juce::AudioProcessorEditor* QuaverlineAudioProcessor::createEditor()
{
    return std::make_unique<QuaverlineEditor> (*this).release();
}

int QuaverlineAudioProcessor::getNumParameters()
{
    return 1;
}

const juce::String QuaverlineAudioProcessor::getParameterName (int parameterIndex)
{
    return parameterIndex == 0 ? juce::String (timeSignature::parameterName) : juce::String();
}

float QuaverlineAudioProcessor::getParameter (int)
{
    return timeSignature.getParameterValue();
}

const juce::String QuaverlineAudioProcessor::getParameterText (int)
{
    return {};
}

void QuaverlineAudioProcessor::setParameter (int parameterIndex, float newValue)
{
    if (parameterIndex == 0)
        timeSignature.setParameterValue (newValue);
}

void QuaverlineAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = timeSignature.getState();
    destData.replaceAll (state.data(), state.size());
}

void QuaverlineAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    timeSignature.setState (data, sizeInBytes);
}

const juce::String QuaverlineAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String QuaverlineAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool QuaverlineAudioProcessor::isInputChannelStereoPair (int) const
{
    return true;
}

bool QuaverlineAudioProcessor::isOutputChannelStereoPair (int) const
{
    return true;
}

} // namespace quaverline
