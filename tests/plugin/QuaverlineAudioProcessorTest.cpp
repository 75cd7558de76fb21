/*
 * Drives QuaverlineAudioProcessor through the calls the format wrappers make and checks what it
 * answers: the fixed host queries, its one indexed parameter, its one-byte state and the clock it
 * renders. Most tests use the ProcessorTest fixture's processor, play head and process helpers.
 * The signal checks compare an output channel with reference(), which renders the same transport
 * through a standalone ClockRenderer with index 6. Index 6 is also the byte a fresh processor
 * saves. createAs builds processors as a given wrapper would, for the tests where the wrapper type
 * changes what the parameter reports or how sparse play-head reports are followed.
 */
#include "engine/ClockRenderer.h"
#include "engine/PulseShape.h"
#include "plugin/identity/PluginIdentity.h"
#include "tests/plugin/HostListener.h"
#include "tests/plugin/ProcessorFixture.h"
#include "tests/support/CaseName.h"
#include "tools/pulses/ClockSignalAnalysis.h"

#include <cmath>

namespace quaverline::test
{

namespace
{
// Copies one channel into a vector so whole signals compare with EXPECT_EQ and print on failure.
std::vector<float> channel (const juce::AudioBuffer<float>& buffer, int index)
{
    return { buffer.getReadPointer (index), buffer.getReadPointer (index) + buffer.getNumSamples() };
}

// The expected signal comes from a fresh ClockRenderer at the given rate, rendered once from the
// start for the given transport with index 6. It therefore stands for a processor's first block
// after the same setup.
std::vector<float> reference (const quaverline::TransportState& transport, int numSamples, double rate = 48000.0)
{
    quaverline::ClockRenderer renderer;
    renderer.setSampleRate (rate);
    std::vector<float> out (static_cast<size_t> (numSamples));
    renderer.render (out.data(), numSamples, transport, 6);
    return out;
}

/** A processor made as the given format's wrapper makes it. */
std::unique_ptr<QuaverlineAudioProcessor> createAs (juce::AudioProcessor::WrapperType type)
{
    // The type is read while the processor is constructed, then set back to undefined so
    // processors created later are not made as this wrapper's.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    std::unique_ptr<QuaverlineAudioProcessor> processor (
        dynamic_cast<QuaverlineAudioProcessor*> (createPluginFilter()));
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}
} // namespace

TEST_F (ProcessorTest, AnswersTheHostsFixedQuestions)
{
    auto& p = clock();
    EXPECT_EQ (p.getName(), "Quaverline");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.silenceInProducesSilenceOut());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (p.getLatencySamples(), 0);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());
    EXPECT_EQ (p.hasEditor(), quaverline::identity::hasEditor);

    EXPECT_EQ (p.getNumPrograms(), 1);
    // There is only one program. A request for program 3 leaves it at 0, names stay empty for any
    // index, and a rename is dropped.
    p.setCurrentProgram (3);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), "");
    EXPECT_EQ (p.getProgramName (3), "");
    p.changeProgramName (0, "renamed");
    EXPECT_EQ (p.getProgramName (0), "");
}

TEST_F (ProcessorTest, NamesChannelsByNumber)
{
    auto& p = clock();
    // Names are the channel index plus one, as text, for inputs and outputs alike. Every channel
    // is reported as part of a stereo pair, whatever the index.
    EXPECT_EQ (p.getInputChannelName (0), "1");
    EXPECT_EQ (p.getOutputChannelName (1), "2");
    EXPECT_EQ (p.getOutputChannelName (9), "10");
    EXPECT_TRUE (p.isInputChannelStereoPair (0));
    EXPECT_TRUE (p.isOutputChannelStereoPair (7));
}

TEST_F (ProcessorTest, IsASynthWithOneStereoOutputBus)
{
    // With no input bus at all the host sees a synth, and the single output bus is stereo by
    // default.
    EXPECT_EQ (processor->getBusCount (true), 0);
    ASSERT_EQ (processor->getBusCount (false), 1);
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor->getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

TEST_F (ProcessorTest, IndexedParameterOperations)
{
    auto& p = clock();
    auto& state = p.getTimeSignatureState();
    EXPECT_EQ (p.getNumParameters(), 1);
    EXPECT_EQ (p.getParameterName (0), "Time Signature");
    // Asking for the name of index 1, which does not exist, gives an empty string.
    EXPECT_EQ (p.getParameterName (1), "");
    EXPECT_EQ (p.getParameterText (0), "");

    // Writes to any number other than 0 are dropped: the index stays at its default 6 and no
    // change is flagged.
    p.setParameter (1, 0.5f);
    EXPECT_EQ (state.getIndex(), 6);
    EXPECT_FALSE (state.takeChangedFlag());

    // The value maps to the index as value times 30, so 0.4 gives 12. The change flag is raised
    // and taken here, so the NaN check below starts from a cleared flag.
    p.setParameter (0, 0.4f);
    EXPECT_EQ (state.getIndex(), 12);
    EXPECT_TRUE (state.takeChangedFlag());

    // Every parameter number reads the one value.
    EXPECT_EQ (p.getParameter (0), 0.4f);
    EXPECT_EQ (p.getParameter (7), 0.4f);

    // A NaN value is ignored: neither the index nor the flag changes.
    p.setParameter (0, std::nanf (""));
    EXPECT_EQ (state.getIndex(), 12);
    EXPECT_FALSE (state.takeChangedFlag());
}

TEST_F (ProcessorTest, TheParameterAsTheFormatWrappersSeeIt)
{
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 1);
    auto& parameter = *parameters[0];

    EXPECT_EQ (parameter.getName (100), "Time Signature");
    // A name asked for in 4 characters is cut to its first 4.
    EXPECT_EQ (parameter.getName (4), "Time");
    EXPECT_EQ (parameter.getText (0.5f, 100), "");
    EXPECT_EQ (parameter.getLabel(), "");
    // The default is 0 while the current value is 0.2, that is index 6 out of 30. The step count
    // is JUCE's default for a continuous parameter.
    EXPECT_EQ (parameter.getDefaultValue(), 0.0f);
    EXPECT_EQ (parameter.getNumSteps(), 0x7fffffff);
    EXPECT_TRUE (parameter.isAutomatable());
    EXPECT_FALSE (parameter.isMetaParameter());
    EXPECT_FALSE (parameter.isOrientationInverted());
    EXPECT_EQ (parameter.getValue(), 0.2f);

    // The listener must see exactly one callback, with parameter 0 and the normalised 1.0, which
    // maps to index 30.
    HostListener listener;
    processor->addListener (&listener);
    parameter.setValueNotifyingHost (1.0f);
    processor->removeListener (&listener);

    EXPECT_EQ (clock().getTimeSignatureState().getIndex(), 30);
    ASSERT_EQ (listener.changes.size(), 1u);
    EXPECT_EQ (listener.changes[0], std::make_pair (0, 1.0f));
}

TEST_F (ProcessorTest, StateIsOneByteWithoutAHeader)
{
    // The block starts with unrelated bytes to show that getStateInformation replaces the contents
    // rather than appending. The result is the lone index byte, 6 by default.
    juce::MemoryBlock block ("previous contents", 17);
    processor->getStateInformation (block);
    EXPECT_EQ (block, juce::MemoryBlock ("\x06", 1));

    // Only the first byte is read, so 12 becomes the index and the bytes after it are ignored.
    // getCurrentProgramStateInformation then gives the same one-byte chunk.
    const uint8_t chunk[] = { 12, 255, 0 };
    processor->setStateInformation (chunk, sizeof (chunk));
    processor->getCurrentProgramStateInformation (block);
    EXPECT_EQ (block, juce::MemoryBlock ("\x0c", 1));
    EXPECT_TRUE (clock().getTimeSignatureState().takeChangedFlag());

    // A null pointer, a zero size and a negative size are each ignored: the index stays 12 and no
    // change is flagged.
    processor->setStateInformation (nullptr, 0);
    processor->setStateInformation (chunk, 0);
    processor->setStateInformation (chunk, -3);
    EXPECT_EQ (clock().getTimeSignatureState().getIndex(), 12);
    EXPECT_FALSE (clock().getTimeSignatureState().takeChangedFlag());
}

TEST_F (ProcessorTest, RendersTheClockOnEveryOutputChannel)
{
    // The transport plays at 120 BPM from quarter note 0, and both outputs must equal the
    // reference sample for sample.
    playHead.play (120.0, 0.0);
    auto buffer = process (2, 4000);

    EXPECT_EQ (channel (buffer, 0), reference ({ true, 120.0, 0.0 }, 4000));
    EXPECT_EQ (channel (buffer, 1), channel (buffer, 0));
}

TEST_F (ProcessorTest, IgnoresMidi)
{
    playHead.play (120.0, 0.0);
    juce::AudioBuffer<float> buffer (2, 2000);
    juce::MidiBuffer midi;
    // A note-on and a MIDI stop leave the signal unchanged, and both events stay in the buffer.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);
    midi.addEvent (juce::MidiMessage::midiStop(), 1000);
    processor->processBlock (buffer, midi);

    EXPECT_EQ (midi.getNumEvents(), 2);
    EXPECT_EQ (channel (buffer, 0), reference ({ true, 120.0, 0.0 }, 2000));
}

TEST_F (ProcessorTest, ChannelsBeyondTheOutputsAreSilent)
{
    playHead.play (120.0, 0.0);
    // The buffer has four channels against two outputs. All start at 0.5, so the clearing of
    // channels 2 and 3 shows.
    juce::AudioBuffer<float> buffer (4, 256);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 256);

    process (buffer);

    EXPECT_EQ (channel (buffer, 1), channel (buffer, 0));
    EXPECT_EQ (channel (buffer, 2), std::vector<float> (256, 0.0f));
    EXPECT_EQ (channel (buffer, 3), std::vector<float> (256, 0.0f));
}

TEST_F (ProcessorTest, MoreOutputChannelsAllCarryTheClock)
{
    auto layout = processor->getBusesLayout();
    // The bus accepts a 7.1 layout, and the clock must then appear on all eight channels.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::create7point1();
    ASSERT_TRUE (processor->setBusesLayout (layout));

    playHead.play (120.0, 0.25);
    const auto buffer = process (8, 1000);
    for (int ch = 1; ch < 8; ++ch)
        EXPECT_EQ (channel (buffer, ch), channel (buffer, 0)) << "channel " << ch;
}

TEST_F (ProcessorTest, NullChannelsAreSkipped)
{
    // A wrapper may hand over null channels for buses the host gave no buffers.
    playHead.play (120.0, 0.0);
    // Channels 0 and 2 are null. Channel 1 must still get the clock and channel 3, beyond the two
    // outputs, must be zeroed.
    std::vector<float> second (256, 0.5f), beyond (256, 0.5f);
    float* channels[] { nullptr, second.data(), nullptr, beyond.data() };
    juce::AudioBuffer<float> buffer (channels, 4, 256);
    process (buffer);

    // With every channel null, the call must simply return.
    float* none[] { nullptr, nullptr };
    juce::AudioBuffer<float> allNull (none, 2, 256);
    process (allNull);

    // A second fresh processor with the same play head, rate and block size renders the first
    // block the fixture's processor wrote into second.
    std::unique_ptr<juce::AudioProcessor> reference (createPluginFilter());
    reference->setPlayHead (&playHead);
    reference->setRateAndBufferSizeDetails (sampleRate, 512);
    reference->prepareToPlay (sampleRate, 512);
    juce::AudioBuffer<float> expected (2, 256);
    juce::MidiBuffer midi;
    reference->processBlock (expected, midi);

    EXPECT_EQ (second, channel (expected, 0));
    EXPECT_EQ (beyond, std::vector<float> (256, 0.0f));
}

TEST_F (ProcessorTest, NothingIsTouchedWithoutSamplesOrOutputs)
{
    auto layout = processor->getBusesLayout();
    // Disabling the only output bus leaves zero outputs. Nothing is then written, so the 0.5 fill
    // survives.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::disabled();
    ASSERT_TRUE (processor->setBusesLayout (layout));
    ASSERT_EQ (processor->getTotalNumOutputChannels(), 0);

    playHead.play (120.0, 0.0);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 64);
    process (buffer);
    EXPECT_EQ (buffer.getSample (0, 10), 0.5f);

    // A buffer with no samples must be accepted without any write.
    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
}

// Holds one play-head setup and the transport the renderer should be given for it; name labels the
// case in test output.
struct PlayHeadCase
{
    const char* name;
    std::function<void (FakePlayHead&)> setUp;
    quaverline::TransportState expected;
};

// Lets gtest print the case by its name in failure messages.
void PrintTo (const PlayHeadCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayHeadMapping : public ProcessorTest, public testing::WithParamInterface<PlayHeadCase>
{
};

TEST_P (PlayHeadMapping, RendersWhatThePositionSays)
{
    // Each case edits the fixture's play head, and the first channel must then equal the reference
    // for the expected transport.
    GetParam().setUp (playHead);
    EXPECT_EQ (channel (process (2, 3000), 0), reference (GetParam().expected, 3000));
}

INSTANTIATE_TEST_SUITE_P (
    ProcessorTest,
    PlayHeadMapping,
    testing::Values (PlayHeadCase { "NoPositionIsStopped", [] (FakePlayHead&) {}, {} },
                     PlayHeadCase { "Playing", [] (FakePlayHead& p) { p.play (120.0, 0.25); }, { true, 120.0, 0.25 } },
                     PlayHeadCase { "RecordingAlone",
                                    [] (FakePlayHead& p)
                                    {
                                        // Recording while playing is false still counts as
                                        // running, with the tempo and position kept.
                                        p.play (90.0, 1.0);
                                        p.position->setIsPlaying (false);
                                        p.position->setIsRecording (true);
                                    },
                                    { true, 90.0, 1.0 } },
                     PlayHeadCase { "StoppedTransport",
                                    [] (FakePlayHead& p)
                                    {
                                        // A stopped transport maps to the default state, so its
                                        // tempo and position are dropped too.
                                        p.play (120.0, 0.0);
                                        p.position->setIsPlaying (false);
                                    },
                                    {} },
                     PlayHeadCase { "MissingTempoIsZero",
                                    [] (FakePlayHead& p)
                                    {
                                        // A missing tempo becomes 0 while the transport still
                                        // runs.
                                        p.play (120.0, 0.0);
                                        p.position->setBpm ({});
                                    },
                                    { true, 0.0, 0.0 } },
                     PlayHeadCase { "MissingPositionIsZero",
                                    [] (FakePlayHead& p)
                                    {
                                        // A missing quarter-note position becomes 0 rather than
                                        // the 3.0 set before.
                                        p.play (120.0, 3.0);
                                        p.position->setPpqPosition ({});
                                    },
                                    { true, 120.0, 0.0 } }),
    caseName<PlayHeadCase>);

TEST_F (ProcessorTest, NoPlayHeadIsAStoppedBlock)
{
    // With no play head at all, the block renders as stopped.
    processor->setPlayHead (nullptr);
    EXPECT_EQ (channel (process (1, 8), 0), reference ({}, 8));
}

TEST_F (ProcessorTest, PreparingAgainKeepsAPulseInProgress)
{
    // A pulse starts at sample 0 and is 50 samples in when this block ends.
    playHead.play (120.0, 0.0);
    process (2, 50);

    // Preparing again must not reset the renderer. The next block has the play head moved on by
    // exactly 50 samples' worth of quarter notes, 50 x 120 / (60 x rate), and it must continue the
    // same pulse at its samples 50 to 59.
    prepare (sampleRate, 128);
    playHead.play (120.0, 50 * 120.0 / (60.0 * sampleRate));
    const auto buffer = process (2, 10);

    EXPECT_EQ (channel (buffer, 0),
               std::vector<float> (quaverline::pulseShape::samples.begin() + 50,
                                   quaverline::pulseShape::samples.begin() + 60));
}

TEST_F (ProcessorTest, PreparationTakesTheSampleRate)
{
    // A new rate given to prepare reaches the renderer, so the output matches a reference rendered
    // at 44100 Hz.
    prepare (44100.0, 512);
    playHead.play (120.0, 0.0);
    EXPECT_EQ (channel (process (2, 5000), 0), reference ({ true, 120.0, 0.0 }, 5000, 44100.0));
}

TEST (Processor, RendersAtARateOfOneBeforePreparation)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    FakePlayHead playHead;
    playHead.play (120.0, 0.0);
    processor->setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, 300);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);

    // Before prepareToPlay the renderer runs at a rate of 1.0, so only a reference at rate 1.0
    // matches.
    EXPECT_EQ (channel (buffer, 0), reference ({ true, 120.0, 0.0 }, 300, 1.0));
}

TEST_F (ProcessorTest, TheIndexSetsTheBarLength)
{
    // Waiting from bar tick 7: the next bar starts at 4 quarter notes with index 6,
    // at 1 quarter note with index 0.
    const uint8_t quarterNoteBars = 0;
    processor->setStateInformation (&quarterNoteBars, 1);
    playHead.play (120.0, 0.3);

    const auto signal = channel (process (2, 18000), 0);
    // The first sample equal to the pulse's first sample marks the bar. From 0.3 to the next bar
    // at 1.0 is 0.7 quarter notes, or 0.35 s at 120 BPM. With index 6 the bar would come at 4.0,
    // 3.7 quarter notes away.
    const auto firstPulse = std::find (signal.begin(), signal.end(), quaverline::pulseShape::samples[0]);
    EXPECT_EQ (firstPulse - signal.begin(), 16801);
}

TEST (Processor, AsAnLv2PluginItFollowsReportsThatComeNowAndThen)
{
    // A host that reports the frame and tempo on the first block only, as LV2
    // hosts do, without a beat.
    const auto processor = createAs (juce::AudioProcessor::wrapperType_LV2);

    FakePlayHead playHead;
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (48000.0, 512);
    processor->prepareToPlay (48000.0, 512);

    std::vector<float> signal;
    juce::MidiBuffer midi;

    for (int block = 0; block < 8; ++block)
    {
        // Block 0 gives a tempo and a sample time of 0 but no quarter-note position. Blocks 1 to 7
        // give no position at all, so the clock must carry on by itself.
        if (block == 0)
        {
            playHead.play (120.0, 0.0);
            playHead.position->setPpqPosition ({});
            playHead.position->setTimeInSamples (0);
        }
        else
        {
            playHead.position.reset();
        }

        juce::AudioBuffer<float> buffer (2, 512);
        processor->processBlock (buffer, midi);
        signal.insert (signal.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
    }

    // Over 8 blocks of 512, or 4096 samples, pulses start at 0 and then about every 1000 samples.
    // At 48 kHz and 120 BPM a quarter note is 24000 samples.
    EXPECT_EQ (quaverline::findPulseStarts (signal.data(), signal.size()),
               (std::vector<int64_t> { 0, 1001, 2001, 3001, 4001 }));
}

// Pairs one wrapper type with what its parameter object reports for a restored index 40, which is
// 40/30, above the 0..1 range.
struct WrapperCase
{
    const char* name;
    juce::AudioProcessor::WrapperType type;
    float reportedValue; // of the parameter object, for index 40
};

class ParameterRange : public testing::TestWithParam<WrapperCase>
{
};

// VST3 and LV2 hosts take values as normalised to 0..1 and write back what
// they clamp; a restored index above 30 must survive them.
TEST_P (ParameterRange, ARestoredIndexAbove30StaysAsItIs)
{
    const auto processor = createAs (GetParam().type);
    const uint8_t saved = 40;
    processor->setStateInformation (&saved, 1);

    auto& parameter = *processor->getParameters()[0];
    // VST2 and unknown wrappers report 40/30, while VST3 and LV2 report the clamped 1.0. Either
    // way the processor's own getParameter and the index keep 40.
    EXPECT_EQ (parameter.getValue(), GetParam().reportedValue);
    EXPECT_EQ (processor->getParameter (0), static_cast<float> (40 / 30.0));
    EXPECT_EQ (processor->getTimeSignatureState().getIndex(), 40);

    // A write through the parameter object still maps as value times 30, so 0.5 gives 15.
    parameter.setValue (0.5f);
    EXPECT_EQ (processor->getTimeSignatureState().getIndex(), 15);
}

INSTANTIATE_TEST_SUITE_P (
    Processor,
    ParameterRange,
    testing::Values (
        WrapperCase { "Vst2", juce::AudioProcessor::wrapperType_VST, static_cast<float> (40 / 30.0) },
        WrapperCase { "Unknown", juce::AudioProcessor::wrapperType_Undefined, static_cast<float> (40 / 30.0) },
        WrapperCase { "Vst3", juce::AudioProcessor::wrapperType_VST3, 1.0f },
        WrapperCase { "Lv2", juce::AudioProcessor::wrapperType_LV2, 1.0f }),
    caseName<WrapperCase>);

} // namespace quaverline::test
