/*
 * The host-facing parameter object over TimeSignatureState. Reads and writes of the value go
 * straight to the shared state, and no display text is offered. Typed text is parsed as a number
 * after its exponents are cut.
 */
#include "plugin/TimeSignatureParameter.h"

#include "engine/HostText.h"

#include <algorithm>

namespace quaverline
{

TimeSignatureParameter::TimeSignatureParameter (TimeSignatureState& stateToUse, bool reportsUnitRange)
    : AudioProcessorParameterWithID (juce::ParameterID { "timeSignature", 1 }, timeSignature::parameterName)
    , state (stateToUse)
    , limitsToUnitRange (reportsUnitRange)
{
}

float TimeSignatureParameter::getValue() const
{
    const auto value = state.getParameterValue();
    // The state's value can be above 1; for formats built with reportsUnitRange it is capped at 1.
    return limitsToUnitRange ? std::min (value, 1.0f) : value;
}

void TimeSignatureParameter::setValue (float newValue)
{
    state.setParameterValue (newValue);
}

float TimeSignatureParameter::getDefaultValue() const
{
    return 0.0f;
}

juce::String TimeSignatureParameter::getText (float, int) const
{
    return {};
}

float TimeSignatureParameter::getValueForText (const juce::String& text) const
{
    return juce::String (hostText::withExponentsCut (text.toStdString())).getFloatValue();
}

} // namespace quaverline
