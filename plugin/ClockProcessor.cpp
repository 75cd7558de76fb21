/*
 * Fixed answers to the host's questions that both plug-in processors share. The name and the MIDI
 * and editor flags come from the identity constants, and the tail is zero. There is a single
 * program, index 0, which ignores selection and renaming and reports an empty name.
 */
#include "plugin/ClockProcessor.h"

#include "plugin/identity/PluginIdentity.h"

namespace quaverline
{

const juce::String ClockProcessor::getName() const
{
    return identity::pluginName;
}

void ClockProcessor::releaseResources() {}

double ClockProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool ClockProcessor::acceptsMidi() const
{
    return identity::wantsMidiInput;
}

bool ClockProcessor::producesMidi() const
{
    return identity::producesMidi;
}

bool ClockProcessor::hasEditor() const
{
    return identity::hasEditor;
}

int ClockProcessor::getNumPrograms()
{
    return 1;
}

int ClockProcessor::getCurrentProgram()
{
    return 0;
}

void ClockProcessor::setCurrentProgram (int) {}

const juce::String ClockProcessor::getProgramName (int)
{
    return {};
}

void ClockProcessor::changeProgramName (int, const juce::String&) {}

} // namespace quaverline
