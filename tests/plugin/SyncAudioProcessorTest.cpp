// Quaverline Sync's processor as the format wrappers drive it: its parameters
// and their texts, the signal (the engine's, for the host's transport and
// bar), and its state through round trips, newer versions and bad bytes.

#include "plugin/sync/SyncAudioProcessor.h"
#include "engine/SyncClockRenderer.h"
#include "engine/SyncPresets.h"
#include "tests/plugin/ProcessorFixture.h"
#include "tests/support/HostileBytes.h"

#include <cstring>

namespace quaverline::test
{

namespace
{
// Extends ProcessorTest with helpers that address Sync parameters by index in plain units and read
// the saved state.
class SyncProcessorTest : public ProcessorTest
{
protected:
    SyncAudioProcessor& sync() { return dynamic_cast<SyncAudioProcessor&> (*processor); }

    void set (int index, float plainValue)
    {
        // A plain value goes through the parameter's own range to 0..1 and is sent as a change
        // that notifies the host.
        auto& parameter = sync().getSyncParameter (index);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
    }

    float plainValue (int index) { return plainValueOf (sync(), index); }

    // It is static so it can read a second, restored processor as well as the fixture's.
    static float plainValueOf (SyncAudioProcessor& processor, int index)
    {
        const auto& parameter = processor.getSyncParameter (index);
        return parameter.convertFrom0to1 (parameter.getValue());
    }

    juce::MemoryBlock state()
    {
        // A fresh block is made on each call, so two states compare by content.
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        return block;
    }
};
} // namespace

TEST_F (SyncProcessorTest, ParametersHaveTheirNamesDefaultsAndTexts)
{
    using namespace syncParameters;
    // The table checks only the ten parameters it lists, each by ID, by name in 64 characters, and
    // by its text at the default value.
    ASSERT_EQ (processor->getParameters().size(), count);

    const struct
    {
        int index;
        const char* id;
        const char* name;
        const char* defaultText;
    } cases[] = {
        { resolution, "resolution", "Resolution", "24 PPQN" },
        { bar, "bar", "Bar", "Host" },
        { start, "start", "Start", "Next bar" },
        { shape, "shape", "Shape", "Classic" },
        { width, "width", "Pulse width", "5.0 ms" },
        { level, "level", "Level", "-0.4 dB" },
        { polarity, "polarity", "Polarity", "Positive" },
        { offset, "offset", "Offset", "0.0 ms" },
        { right, "right", "Right output", "Clock" },
        { idle, "idle", "Idle signal", "Classic" },
    };

    for (const auto& c : cases)
    {
        const auto& parameter = sync().getSyncParameter (c.index);
        EXPECT_EQ (parameter.getParameterID(), c.id);
        EXPECT_EQ (parameter.getName (64), c.name);
        EXPECT_EQ (parameter.getCurrentValueAsText(), c.defaultText) << c.id;
        EXPECT_TRUE (parameter.isAutomatable());
    }

    // Texts typed by a user come back as values.
    auto& offsetParameter = sync().getSyncParameter (offset);
    // Typed text parses back to the plain value, and positive offsets print with a plus sign.
    EXPECT_EQ (offsetParameter.convertFrom0to1 (offsetParameter.getValueForText ("-12.5 ms")), -12.5f);
    EXPECT_EQ (offsetParameter.getText (offsetParameter.convertTo0to1 (30.0f), 32), "+30.0 ms");
}

TEST_F (SyncProcessorTest, RendersTheEngineSignalForTheHostsTransportAndBar)
{
    set (syncParameters::resolution, 2.0f); // 4 PPQN
    set (syncParameters::shape, 1.0f);      // square
    set (syncParameters::right, 2.0f);      // bar

    // The host reports a playing 3/4 bar that starts at quarter note 0. The SyncTransport below
    // carries the same facts for the engine.
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (true);
    info.setBpm (120.0);
    info.setPpqPosition (0.0);
    info.setPpqPositionOfLastBarStart (0.0);
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 3, 4 });
    playHead.position = info;

    SyncClockRenderer engine;
    engine.setSampleRate (sampleRate);
    SyncTransport host;
    host.transport = { true, 120.0, 0.0 };
    host.hasBarStart = true;
    host.numerator = 3;
    host.denominator = 4;
    std::vector<float> left (4096), right (4096);
    // Rendering the engine directly with the processor's current settings gives the expected pair
    // of channels. The set calls come first, so both see the same settings.
    engine.render (left.data(), right.data(), 4096, host, sync().getSettings());

    const auto buffer = process (2, 4096);
    // memcmp compares bit patterns, so the match must be exact, down to the sign of zero.
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (0), left.data(), left.size() * sizeof (float)), 0);
    EXPECT_EQ (std::memcmp (buffer.getReadPointer (1), right.data(), right.size() * sizeof (float)), 0);
    // After a playing block the processor reports the engine's running status.
    EXPECT_EQ (sync().getStatus(), SyncClockRenderer::Status::running);
}

TEST_F (SyncProcessorTest, StateRoundTripsEveryParameter)
{
    // Holds one non-default plain value per parameter, and the static_assert keeps the list as
    // long as the parameter count.
    const float changed[] = { 2.0f, 7.0f, 1.0f, 1.0f, 12.5f, -6.0f, 1.0f, -20.0f, 1.0f, 1.0f, 62.5f, 0.0f, 5.0f, 4.0f };
    static_assert (std::size (changed) == syncParameters::count);

    for (int index = 0; index < syncParameters::count; ++index)
        set (index, changed[index]);

    const auto saved = state();
    std::unique_ptr<juce::AudioProcessor> restored (createPluginFilter());
    // A processor built fresh from the saved bytes must read back every value.
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    for (int index = 0; index < syncParameters::count; ++index)
        EXPECT_FLOAT_EQ (plainValueOf (dynamic_cast<SyncAudioProcessor&> (*restored), index), changed[index])
            << syncParameters::rule (index).id;
}

TEST_F (SyncProcessorTest, StateFromANewerVersionKeepsWhatItKnows)
{
    // Builds a state tagged version 7 with one known and one unknown PARAM entry.
    juce::XmlElement newer (SyncAudioProcessor::stateTag);
    newer.setAttribute ("version", 7);
    auto* known = newer.createNewChildElement ("PARAM");
    known->setAttribute ("id", "width");
    known->setAttribute ("value", 20.0);
    auto* unknown = newer.createNewChildElement ("PARAM");
    unknown->setAttribute ("id", "tilt");
    unknown->setAttribute ("value", 3.0);

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (newer, block);
    processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // The known width is applied and the unknown tilt is ignored. Resolution, absent from the
    // state, reads 5, the value behind its default text "24 PPQN".
    EXPECT_FLOAT_EQ (plainValue (syncParameters::width), 20.0f);
    EXPECT_FLOAT_EQ (plainValue (syncParameters::resolution), 5.0f);
}

TEST_F (SyncProcessorTest, AStateFrom10SetsWhatItLacksToTheDefaults)
{
    // Saved by 1.0, which had none of the swing, Clock 2 and Bar every: they
    // go back to the defaults, which render as 1.0 did, whatever was set before.
    set (syncParameters::swing, 70.0f);
    set (syncParameters::right, 3.0f);
    set (syncParameters::barEvery, 8.0f);

    juce::XmlElement older (SyncAudioProcessor::stateTag);
    older.setAttribute ("version", 1);

    // Writes every parameter up to idle at its default, except right, which is saved as 2.
    for (int index = 0; index <= syncParameters::idle; ++index)
    {
        auto* entry = older.createNewChildElement ("PARAM");
        entry->setAttribute ("id", syncParameters::rule (index).id);
        entry->setAttribute ("value",
                             index == syncParameters::right ? 2.0 : double (syncParameters::rule (index).defaultValue));
    }

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (older, block);
    processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // The saved right value wins over the 3 set before, while swing, barEvery and resolution2 read
    // 50, 1 and 1.
    EXPECT_FLOAT_EQ (plainValue (syncParameters::right), 2.0f);
    EXPECT_FLOAT_EQ (plainValue (syncParameters::swing), 50.0f);
    EXPECT_FLOAT_EQ (plainValue (syncParameters::barEvery), 1.0f);
    EXPECT_FLOAT_EQ (plainValue (syncParameters::resolution2), 1.0f);
}

TEST_F (SyncProcessorTest, ChoosingAPresetSetsEveryParameterAndTheStateKeepsIt)
{
    const auto& presets = syncPresets::all();
    // There is one program per preset.
    ASSERT_EQ (processor->getNumPrograms(), int (presets.size()));

    for (int program = 0; program < processor->getNumPrograms(); ++program)
    {
        const auto& preset = presets[size_t (program)];
        EXPECT_LE (preset.name.size(), 23u);
        EXPECT_EQ (processor->getProgramName (program), juce::String (preset.name));

        // Swing is moved off before each switch, so the check shows that the preset sets it back.
        set (syncParameters::swing, 66.0f);
        processor->setCurrentProgram (program);
        EXPECT_EQ (processor->getCurrentProgram(), program);

        for (int index = 0; index < syncParameters::count; ++index)
            EXPECT_FLOAT_EQ (plainValue (index), preset.values[size_t (index)]) << preset.name;

        // The preset's values must survive a save and a restore into a fresh processor.
        const auto saved = state();
        std::unique_ptr<juce::AudioProcessor> restored (createPluginFilter());
        restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

        for (int index = 0; index < syncParameters::count; ++index)
            EXPECT_FLOAT_EQ (plainValueOf (dynamic_cast<SyncAudioProcessor&> (*restored), index),
                             preset.values[size_t (index)]);
    }

    // A program that is not there changes nothing.
    processor->setCurrentProgram (99);
    // Program 99 is ignored, which leaves the last preset chosen in the loop as current. A name
    // asked for program -1 is empty.
    EXPECT_EQ (processor->getCurrentProgram(), processor->getNumPrograms() - 1);
    EXPECT_EQ (processor->getProgramName (-1), juce::String());
}

TEST_F (SyncProcessorTest, BadStateChangesNothing)
{
    // Resolution is moved to 1 so that a bad state falling back to defaults would show.
    set (syncParameters::resolution, 1.0f);
    const auto good = state();

    juce::XmlElement otherTag ("SomethingElse");
    juce::MemoryBlock otherBlock;
    juce::AudioProcessor::copyXmlToBinary (otherTag, otherBlock);

    // Values no parameter can take: not a number, and (found by the fuzzer)
    // an exponent too long for JUCE's number parser, which would overflow.
    const auto stateWithValue = [] (const juce::String& value)
    {
        juce::XmlElement xml (SyncAudioProcessor::stateTag);
        auto* entry = xml.createNewChildElement ("PARAM");
        entry->setAttribute ("id", "resolution");
        entry->setAttribute ("value", value);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (xml, block);
        return block;
    };

    // The cases are an empty block, half of a good state, its first 9 bytes, a lone byte, 300
    // bytes of 0xFF, a state under another tag, and three values no parameter can take.
    const juce::MemoryBlock cases[] = {
        {},
        juce::MemoryBlock (good.getData(), good.getSize() / 2),
        juce::MemoryBlock (good.getData(), 9),
        juce::MemoryBlock ("\x01", 1),
        juce::MemoryBlock (std::string (300, '\xff').data(), 300),
        otherBlock,
        stateWithValue ("nan"),
        stateWithValue ("-0.E455280303955078"),
        stateWithValue ("5e+99999999999999999999"),
    };

    for (const auto& bad : cases)
    {
        // After each case, the resolution and the whole saved state must be as they were.
        processor->setStateInformation (bad.getData(), static_cast<int> (bad.getSize()));
        EXPECT_EQ (plainValue (syncParameters::resolution), 1.0f);
        EXPECT_EQ (state(), good);
    }

    // A null pointer with a non-zero size must be ignored too.
    processor->setStateInformation (nullptr, 100);
    EXPECT_EQ (state(), good);

    // Texts JUCE's XML parser reads past the end of, each in a block of its
    // own size.
    for (const auto& bytes : hostileBytes::brokenXmlStates())
    {
        // Each text is copied into a vector of exactly its own length, so any read past its end
        // falls outside the allocation.
        const std::vector<char> bad (bytes.begin(), bytes.end());
        processor->setStateInformation (bad.data(), static_cast<int> (bad.size()));
        EXPECT_EQ (state(), good);
    }
}

} // namespace quaverline::test
