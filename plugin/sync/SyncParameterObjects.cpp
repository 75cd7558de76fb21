/*
 * Builds the JUCE parameter object for each entry of syncParameters and reads plain values back
 * out of such objects. make picks the object's kind from the rule: a choice parameter when the
 * rule has choices, an integer one when it is whole, otherwise a float over the rule's range; each
 * kind shows text from syncParameters::textFor and reads typed text through
 * syncParameters::valueForText. plainValuesOf goes the other way, turning each object's normalised
 * value into a plain value.
 */
#include "plugin/sync/SyncParameterObjects.h"

namespace quaverline
{

namespace
{
// Lists the text of each choice from 0 upwards, so the item at position n reads as textFor (index,
// n); a rule without choices gives an empty list.
juce::StringArray choiceTexts (int index)
{
    juce::StringArray texts;

    for (int choice = 0; choice < syncParameters::rule (index).numChoices; ++choice)
        texts.add (syncParameters::textFor (index, float (choice)));

    return texts;
}
} // namespace

std::unique_ptr<juce::RangedAudioParameter> SyncParameterObjects::make (int index)
{
    const auto& rule = syncParameters::rule (index);
    // The version hint is for hosts that sort parameters by it (VST3, AU).
    const juce::ParameterID id { rule.id, rule.version };

    // Typed texts are read by the rules, so that "8" is "8 PPQN" and case does
    // not matter; what names nothing keeps the default.
    const auto valueForText = [index] (const juce::String& text)
    {
        const auto value = syncParameters::valueForText (index, text.toStdString());
        return value.value_or (syncParameters::rule (index).defaultValue);
    };

    // Choices are tested before whole, so a rule with choices becomes a choice parameter even when
    // it is also marked whole.
    if (rule.numChoices > 0)
        return std::make_unique<juce::AudioParameterChoice> (
            id,
            rule.name,
            choiceTexts (index),
            static_cast<int> (rule.defaultValue),
            juce::AudioParameterChoiceAttributes().withValueFromStringFunction (
                [valueForText] (const juce::String& text) { return static_cast<int> (valueForText (text)); }));

    // static_cast truncates toward zero, so a fractional minimum such as 2.5 would become 2 in the
    // integer parameter.
    if (rule.whole)
        return std::make_unique<juce::AudioParameterInt> (
            id,
            rule.name,
            static_cast<int> (rule.minimum),
            static_cast<int> (rule.maximum),
            static_cast<int> (rule.defaultValue),
            juce::AudioParameterIntAttributes()
                .withStringFromValueFunction ([index] (int value, int)
                                              { return juce::String (syncParameters::textFor (index, float (value))); })
                .withValueFromStringFunction ([valueForText] (const juce::String& text)
                                              { return static_cast<int> (valueForText (text)); }));

    // The unit is in the text ("5.0 ms"), not a label that hosts would add again.
    auto attributes =
        juce::AudioParameterFloatAttributes()
            .withStringFromValueFunction ([index] (float value, int)
                                          { return juce::String (syncParameters::textFor (index, value)); })
            .withValueFromStringFunction (valueForText);

    // The range has no step or skew, so the value moves linearly and continuously between the
    // rule's minimum and maximum.
    return std::make_unique<juce::AudioParameterFloat> (
        id, rule.name, juce::NormalisableRange<float> (rule.minimum, rule.maximum), rule.defaultValue, attributes);
}

// Every pointer in the array is dereferenced, so all of them must be set before this is called.
syncParameters::PlainValues SyncParameterObjects::plainValuesOf (
    const std::array<juce::RangedAudioParameter*, syncParameters::count>& parameters) noexcept
{
    syncParameters::PlainValues values {};

    for (size_t index = 0; index < parameters.size(); ++index)
    {
        const auto& parameter = *parameters[index];
        // getValue is normalised to 0..1 and convertFrom0to1 maps it back through the range: a
        // float from 0 to 10 at 0.25 gives 2.5, and a choice parameter gives its choice's index.
        values[index] = parameter.convertFrom0to1 (parameter.getValue());
    }

    return values;
}

} // namespace quaverline
