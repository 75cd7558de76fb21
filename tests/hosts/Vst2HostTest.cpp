/*
 * Tests the VST 2.4 entry point as a host sees it, through the Vst2HostTest fixture, which loads
 * the effect and offers dispatch, stringAnswer, resume, setTransport and render. It checks the
 * effect record, the dispatcher's answers to each request (driven from tables by parameterised
 * suites), the state chunk, and parameter values, which are kept in thirtieths. Rendering tests
 * call resume first, set the host transport, process, and compare the sample positions where
 * pulses start, found by findPulseStarts, with expected lists. The last group plays a host that
 * breaks the rules and expects sound output or silence rather than a crash.
 */
#include "tests/support/Vst2Host.h"

#include "engine/PulseShape.h"
#include "plugin/identity/PluginIdentity.h"
#include "tests/support/CaseName.h"
#include "tests/support/MappedMemory.h"
#include "tools/pulses/ClockSignalAnalysis.h"

#include <cstdio>
#include <limits>
#include <random>

namespace quaverline::test
{

namespace
{
// Casts to int32_t so that the code compares equal with the record's int32 fields (magic,
// uniqueID) and with dispatcher answers.
int32_t fourCharCode (const char (&code)[5])
{
    return static_cast<int32_t> (quaverline::fourCharCode (code));
}

// Keeps at most count starts; when fewer are found, the shorter vector makes the comparison fail
// instead of being padded with zeros by resize.
std::vector<int64_t> firstStarts (const std::vector<float>& signal, std::size_t count)
{
    auto starts = quaverline::findPulseStarts (signal.data(), signal.size());
    starts.resize (std::min (count, starts.size()));
    return starts;
}
} // namespace

TEST_F (Vst2HostTest, TheEffectRecordRightAfterLoading)
{
    EXPECT_EQ (effect->magic, fourCharCode ("VstP"));
    EXPECT_EQ (effect->numPrograms, 1);
    EXPECT_EQ (effect->numParams, 1);
    EXPECT_EQ (effect->numInputs, 0);
    EXPECT_EQ (effect->numOutputs, 2);
    EXPECT_EQ (effect->flags & 0xffffffff, 305);
    EXPECT_EQ (effect->initialDelay, 0);
    EXPECT_EQ (effect->float1, 1.0f); // ioRatio
    EXPECT_EQ (effect->uniqueID, fourCharCode ("QvLn"));
    EXPECT_EQ (effect->version, 104);
    EXPECT_NE (effect->processReplacing, nullptr);
    EXPECT_NE (effect->processDoubleReplacing, nullptr);

    // memcpy reads the two 32-bit words out of the record's padding without casting a pointer into
    // it; both must be zero.
    int32_t realAndOffQualities[2];
    std::memcpy (realAndOffQualities, effect->_pad2, sizeof (realAndOffQualities));
    EXPECT_EQ (realAndOffQualities[0], 0);
    EXPECT_EQ (realAndOffQualities[1], 0);
}

// A host that answers the version query with 0 gets no effect from load.
TEST (Vst2Entry, AHostWithoutAVersionGetsNothing)
{
    Vst2Host host;
    host.versionAnswer = 0;
    EXPECT_EQ (host.load(), nullptr);
}

// One dispatcher case: a name for the test, the opcode, index and value sent, and the answer
// expected back.
struct Request
{
    const char* name;
    int opcode;
    int index;
    VstIntPtr value;
    VstIntPtr answer;
};

// Lets googletest print a case by its name alone in failure messages.
void PrintTo (const Request& r, std::ostream* os)
{
    *os << r.name;
}

class Vst2Requests : public Vst2HostTest, public testing::WithParamInterface<Request>
{
};

TEST_P (Vst2Requests, AnswerAsTheHostExpects)
{
    const auto& r = GetParam();
    // Zeroed room for requests that write an answer through the pointer, so none writes into
    // memory it was not given.
    char scratch[256] {};
    EXPECT_EQ (dispatch (r.opcode, r.index, r.value, scratch), r.answer);
}

// Raw numbers stand in for opcodes that have no name here. Setting program 7 answers the same 0 as
// program 0, SetTotalSampleToProcess echoes its value 1234, and precision is accepted with 1
// because this fixture has not resumed.
INSTANTIATE_TEST_SUITE_P (
    Vst2HostTest,
    Vst2Requests,
    testing::Values (Request { "SetProgram", effSetProgram, 0, 0, 0 },
                     Request { "SetProgramBeyondCount", effSetProgram, 0, 7, 0 },
                     Request { "GetProgram", effGetProgram, 0, 0, 0 },
                     Request { "Identify", effIdentify, 0, 0, fourCharCode ("NvEf") },
                     Request { "CanBeAutomated", effCanBeAutomated, 0, 0, 1 },
                     Request { "String2Parameter", effString2Parameter, 0, 0, 0 },
                     Request { "ProgramNameIndexed0", effGetProgramNameIndexed, 0, 0, 1 },
                     Request { "ProgramNameIndexed1", effGetProgramNameIndexed, 1, 0, 0 },
                     Request { "InputProperties", effGetInputProperties, 0, 0, 0 },
                     Request { "OutputPropertiesPin2", effGetOutputProperties, 2, 0, 0 },
                     Request { "PlugCategory", effGetPlugCategory, 0, 0, 2 },
                     Request { "EffectName", effGetEffectName, 0, 0, 1 },
                     Request { "VendorString", effGetVendorString, 0, 0, 1 },
                     Request { "ProductString", effGetProductString, 0, 0, 1 },
                     Request { "VendorVersion", effGetVendorVersion, 0, 0, 104 },
                     Request { "VendorSpecific", effVendorSpecific, 0, 0, 0 },
                     Request { "TailSize", effGetTailSize, 0, 0, 0 },
                     Request { "ParameterProperties", 56, 0, 0, 0 },
                     Request { "VstVersion", effGetVstVersion, 0, 0, 2400 },
                     Request { "GetSpeakerArrangement", effGetSpeakerArrangement, 0, 0, 0 },
                     Request { "StartProcess", effStartProcess, 0, 0, 0 },
                     Request { "StopProcess", effStopProcess, 0, 0, 0 },
                     Request { "SetProcessPrecisionWhileSuspended", effSetProcessPrecision, 0, 1, 1 },
                     Request { "MidiInputChannels", effGetNumMidiInputChannels, 0, 0, 0 },
                     Request { "MidiOutputChannels", effGetNumMidiOutputChannels, 0, 0, 0 },
                     Request { "CurrentMidiProgram", 63, 0, 0, -1 },
                     Request { "SetTotalSampleToProcess", 73, 0, 1234, 1234 },
                     Request { "SetBypassOff", effSetBypass, 0, 0, 1 },
                     Request { "KeysRequired", effKeysRequired, 0, 0, 0 },
                     Request { "Unknown9", 9, 0, 0, 0 },
                     Request { "Unknown200", 200, 0, 0, 0 },
                     Request { "Negative", -5, 0, 0, 0 }),
    caseName<Request>);

TEST_F (Vst2HostTest, StringAnswersStayWithinTheirLimits)
{
    // Each text is compared whole, so an answer that ran past its limit or lost its terminator
    // would fail. Parameter names exist only for index 0.
    EXPECT_EQ (stringAnswer (effGetEffectName), "Quaverline");
    EXPECT_EQ (stringAnswer (effGetVendorString), "Kyvo");
    EXPECT_EQ (stringAnswer (effGetProductString), "Quaverline");
    EXPECT_EQ (stringAnswer (effGetParamName, 0), "Time Signature");
    EXPECT_EQ (stringAnswer (effGetParamName, 1), "");
    EXPECT_EQ (stringAnswer (effGetParamName, 99), "");
    EXPECT_EQ (stringAnswer (effGetParamLabel, 0), "");
    EXPECT_EQ (stringAnswer (effGetProgramName), "");
    EXPECT_EQ (stringAnswer (effGetProgramNameIndexed, 0), "");

    // The display text of parameter 0 stays empty across its range, at both ends and the middle.
    for (const auto value : { 0.0f, 0.5f, 1.0f })
    {
        effect->setParameter (effect, 0, value);
        EXPECT_EQ (stringAnswer (effGetParamDisplay, 0), "");
    }
}

TEST_F (Vst2HostTest, NullPointersWhereAnswersGoAreRefused)
{
    // Each request is sent with the fixture's default arguments, leaving out the pointer an answer
    // would go to, and each must answer 0.
    for (const auto opcode : { effGetParamName,
                               effGetParamDisplay,
                               effGetEffectName,
                               effGetChunk,
                               effCanDo,
                               effGetOutputProperties,
                               effGetProgramNameIndexed,
                               effEditGetRect,
                               effProcessEvents })
        EXPECT_EQ (dispatch (opcode), 0) << "request " << opcode;
}

// One canDo text and the answer expected: 1 for yes, -1 for no, 0 for not known.
struct CanDo
{
    const char* text;
    VstIntPtr answer;
};

void PrintTo (const CanDo& c, std::ostream* os)
{
    *os << '"' << c.text << '"';
}

class Vst2CanDo : public Vst2HostTest, public testing::WithParamInterface<CanDo>
{
};

TEST_P (Vst2CanDo, AnswersExactly)
{
    // Copied into a std::string so the dispatcher gets a writable char buffer. The table shows the
    // match is exact: "Bypass" and "bypass " with a trailing space answer 0.
    std::string text = GetParam().text;
    EXPECT_EQ (dispatch (effCanDo, 0, 0, text.data()), GetParam().answer);
}

INSTANTIATE_TEST_SUITE_P (Vst2HostTest,
                          Vst2CanDo,
                          testing::Values (CanDo { "receiveVstEvents", 1 },
                                           CanDo { "receiveVstMidiEvent", 1 },
                                           CanDo { "receiveVstMidiEvents", 1 },
                                           CanDo { "sendVstEvents", -1 },
                                           CanDo { "sendVstMidiEvent", -1 },
                                           CanDo { "sendVstMidiEvents", -1 },
                                           CanDo { "receiveVstTimeInfo", 1 },
                                           CanDo { "conformsToWindowRules", 1 },
                                           CanDo { "bypass", 1 },
                                           CanDo { "openCloseAnyThread", -1 },
                                           CanDo { "Bypass", 0 },
                                           CanDo { "bypass ", 0 },
                                           CanDo { "supportsViewDpiScaling", 0 },
                                           CanDo { "hasCockosExtensions", 0 },
                                           CanDo { "MPE", 0 },
                                           CanDo { "", 0 }));

TEST_F (Vst2HostTest, OutputPinsAreOneStereoPairNamedOutput)
{
    for (int pin = 0; pin < 2; ++pin)
    {
        VstPinProperties properties;
        // Filling the struct with 0x55 first means any field the effect leaves unwritten shows up,
        // and the labels compare equal only if the effect terminates them.
        std::memset (&properties, 0x55, sizeof (properties));
        ASSERT_EQ (dispatch (effGetOutputProperties, pin, 0, &properties), 1);
        EXPECT_STREQ (properties.label, "Output");
        EXPECT_STREQ (properties.shortLabel, "Output");
        EXPECT_EQ (properties.flags, 7);
        EXPECT_EQ (properties.arrangementType, kSpeakerArrStereo);
    }
}

TEST_F (Vst2HostTest, SpeakerArrangementsAreRefused)
{
    // A mono output is asked for; the refusal leaves the record at two outputs.
    VstSpeakerArrangement input {}, output {};
    output.type = kSpeakerArrMono;
    output.numChannels = 1;
    EXPECT_EQ (dispatch (effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr> (&input), &output), 0);
    EXPECT_EQ (effect->numOutputs, 2);
}

TEST_F (Vst2HostTest, ChunksCarryTheOneByteState)
{
    void* bank = nullptr;
    void* program = nullptr;
    // Bank (index 0) and program (index 1) chunks are both one byte, 6, which matches the
    // parameter's 0.2 as 6/30.
    ASSERT_EQ (dispatch (effGetChunk, 0, 0, &bank), 1);
    EXPECT_EQ (*static_cast<const uint8_t*> (bank), 6);
    ASSERT_EQ (dispatch (effGetChunk, 1, 0, &program), 1);
    EXPECT_EQ (*static_cast<const uint8_t*> (program), 6);

    // The first byte 12 gives 12/30 = 0.4; the two bytes after it are not needed.
    uint8_t chunk[] = { 12, 1, 2 };
    EXPECT_EQ (dispatch (effSetChunk, 0, 0, chunk), 0); // size 0: ignored
    EXPECT_EQ (effect->getParameter (effect, 0), 0.2f);

    EXPECT_EQ (dispatch (effSetChunk, 0, sizeof (chunk), chunk), 0);
    EXPECT_EQ (effect->getParameter (effect, 0), 0.4f);
    // A null pointer with a nonzero size is ignored and the parameter stays at 0.4.
    EXPECT_EQ (dispatch (effSetChunk, 1, 1, nullptr), 0);
    EXPECT_EQ (effect->getParameter (effect, 0), 0.4f);

    // A saved chunk restores what it saved.
    void* saved = nullptr;
    ASSERT_EQ (dispatch (effGetChunk, 0, 0, &saved), 1);
    // The saved byte is 12; after the parameter is moved to 1.0, restoring it brings back 0.4.
    auto savedByte = *static_cast<const uint8_t*> (saved);
    effect->setParameter (effect, 0, 1.0f);
    EXPECT_EQ (dispatch (effSetChunk, 0, 1, &savedByte), 0);
    EXPECT_EQ (effect->getParameter (effect, 0), 0.4f);
}

TEST_F (Vst2HostTest, AnyChunkSizeIsTakenByItsFirstByte)
{
    // 64 KiB of noise from a fixed seed, so each run sends the same bytes and only the first byte
    // decides the state.
    std::vector<uint8_t> noise (64 * 1024);
    std::mt19937 random (42);
    for (auto& value : noise)
        value = static_cast<uint8_t> (random());

    EXPECT_EQ (dispatch (effSetChunk, 0, static_cast<VstIntPtr> (noise.size()), noise.data()), 0);
    void* chunk = nullptr;
    ASSERT_EQ (dispatch (effGetChunk, 0, 0, &chunk), 1);
    EXPECT_EQ (*static_cast<const uint8_t*> (chunk), noise[0]);
}

TEST_F (Vst2HostTest, ParameterEntriesReachTheProcessor)
{
    // 0.35 × 30 = 10.5 comes back as 11/30, so values are stored in thirtieths. Reading index 7
    // gives the same value as index 0.
    effect->setParameter (effect, 0, 0.35f);
    EXPECT_EQ (effect->getParameter (effect, 0), static_cast<float> (11 / 30.0));
    EXPECT_EQ (effect->getParameter (effect, 7), static_cast<float> (11 / 30.0));

    // Setting index 1 must not reach parameter 0, though reading an unknown index does.
    effect->setParameter (effect, 1, 0.9f); // no such parameter: nothing changes
    EXPECT_EQ (effect->getParameter (effect, 0), static_cast<float> (11 / 30.0));
}

TEST_F (Vst2HostTest, RendersTheClockFromTheHostsTransport)
{
    resume (48000.0f, 512);
    const auto signal = render (20, 512, 120.0, 0.0, 48000.0);
    // At 120 bpm and 48 kHz a quarter note is 24000 samples; the pulses start about 1000 samples
    // apart.
    EXPECT_EQ (firstStarts (signal, 5), (std::vector<int64_t> { 0, 1001, 2001, 3001, 4001 }));
}

TEST_F (Vst2HostTest, ResumeWithoutASampleRatePreparesAt44100)
{
    // A rate of 0 falls back to 44100: the spacing shrinks to about 919 samples, 44100/48000 of
    // the 48 kHz spacing.
    resume (0.0f, 512);
    const auto signal = render (12, 512, 120.0, 0.0, 44100.0);
    EXPECT_EQ (firstStarts (signal, 6), (std::vector<int64_t> { 0, 919, 1838, 2757, 3676, 4594 }));
}

TEST_F (Vst2HostTest, NoTimeInformationIsAStoppedBlock)
{
    // Without time information the block is rendered as stopped, a fixed pattern starting -0.001,
    // 0.001, with both outputs alike.
    resume (48000.0f, 64);
    host.givesTimeInfo = false;
    std::vector<float> left (64), right (64);
    float* outputs[] = { left.data(), right.data() };
    effect->processReplacing (effect, nullptr, outputs, 64);
    EXPECT_EQ (left[0], -0.001f);
    EXPECT_EQ (left[1], 0.001f);
    EXPECT_EQ (right, left);

    // A host sample rate of 0 in the time information: the same.
    host.givesTimeInfo = true;
    setTransport (120.0, 0.0, 0.0);
    effect->processReplacing (effect, nullptr, outputs, 64);
    EXPECT_EQ (left[0], -0.001f);
}

TEST_F (Vst2HostTest, BypassLeavesTheHostsBuffersAlone)
{
    // While bypassed, the outputs keep what the host put in them; once bypass is off, the block
    // starts with the pulse's first sample again.
    resume (48000.0f, 256);
    EXPECT_EQ (dispatch (effSetBypass, 0, 1), 1);
    setTransport (120.0, 0.0, 48000.0);

    std::vector<float> left (256, 0.25f), right (256, -0.5f);
    float* outputs[] = { left.data(), right.data() };
    effect->processReplacing (effect, nullptr, outputs, 256);
    EXPECT_EQ (left, std::vector<float> (256, 0.25f));
    EXPECT_EQ (right, std::vector<float> (256, -0.5f));

    dispatch (effSetBypass, 0, 0);
    effect->processReplacing (effect, nullptr, outputs, 256);
    EXPECT_EQ (left[0], quaverline::pulseShape::samples[0]);
}

TEST_F (Vst2HostTest, OneBufferForBothOutputsGetsTheClock)
{
    resume (48000.0f, 256);
    setTransport (120.0, 0.0, 48000.0);
    // Both outputs point at one buffer, prefilled with 7; it must hold the clock, with the pulse
    // at 0 and -0.001 at sample 200.
    std::vector<float> shared (256, 7.0f);
    float* outputs[] = { shared.data(), shared.data() };
    effect->processReplacing (effect, nullptr, outputs, 256);
    EXPECT_EQ (shared[0], quaverline::pulseShape::samples[0]);
    EXPECT_EQ (shared[200], -0.001f);
}

TEST_F (Vst2HostTest, MidiEventsAreTakenAndNotRead)
{
    resume (48000.0f, 512);
    VstMidiEvent noteOn {};
    noteOn.type = kVstMidiType;
    noteOn.byteSize = sizeof (VstMidiEvent);
    noteOn.deltaFrames = 10;
    noteOn.midiData[0] = static_cast<char> (0x90);
    noteOn.midiData[1] = 60;
    noteOn.midiData[2] = 100;

    // An empty system-exclusive event without data.
    VstMidiSysexEvent sysex {};
    sysex.type = kVstSysExType;
    sysex.byteSize = sizeof (VstMidiSysexEvent);
    sysex.dumpBytes = 0;
    sysex.sysexDump = nullptr;

    // VstEvents ends in an array of event pointers, sized by the host.
    std::vector<unsigned char> eventsMemory (sizeof (VstEvents) + 2 * sizeof (VstEvent*));
    auto* events = reinterpret_cast<VstEvents*> (eventsMemory.data());
    events->numEvents = 2;
    events->events[0] = reinterpret_cast<VstEvent*> (&noteOn);
    events->events[1] = reinterpret_cast<VstEvent*> (&sysex);
    EXPECT_EQ (dispatch (effProcessEvents, 0, 0, events), 1);

    // A list that claims far more events than it holds.
    events->numEvents = 1000000;
    // A count far beyond the two pointers given is still answered with 1, and the render after it
    // shows the events did not move the clock.
    EXPECT_EQ (dispatch (effProcessEvents, 0, 0, events), 1);

    const auto withMidi = render (5, 512, 120.0, 0.0, 48000.0);
    EXPECT_EQ (firstStarts (withMidi, 3), (std::vector<int64_t> { 0, 1001, 2001 }));
}

TEST_F (Vst2HostTest, BlocksOfOddSizesRenderSafely)
{
    // 64 samples are announced, then a block of 0 and one of 4096 follow; the long block must stay
    // continuous, with pulses at the same spacing and equal outputs.
    resume (48000.0f, 64);
    setTransport (120.0, 0.0, 48000.0);
    std::vector<float> left (4096), right (4096);
    float* outputs[] = { left.data(), right.data() };

    effect->processReplacing (effect, nullptr, outputs, 0);
    effect->processReplacing (effect, nullptr, outputs, 4096); // longer than announced: in slices that go on
    EXPECT_EQ (left, right);
    EXPECT_EQ (firstStarts (left, 3), (std::vector<int64_t> { 0, 1001, 2001 }));
}

TEST_F (Vst2HostTest, ProcessPrecisionIsFixedWhileProcessing)
{
    resume (48000.0f, 64);
    // While resumed the precision cannot change; after a suspend (effMainsChanged with 0) the same
    // request is accepted.
    EXPECT_EQ (dispatch (effSetProcessPrecision, 0, 1), 0);
    dispatch (effMainsChanged, 0, 0);
    EXPECT_EQ (dispatch (effSetProcessPrecision, 0, 1), 1);
}

TEST_F (Vst2HostTest, TheEditorRectangleBeforeOpening)
{
    ERect* rect = nullptr;
    // The rectangle is answered before any editor is open, 150 by 150 from the origin.
    ASSERT_NE (dispatch (effEditGetRect, 0, 0, &rect), 0);
    ASSERT_NE (rect, nullptr);
    EXPECT_EQ (rect->top, 0);
    EXPECT_EQ (rect->left, 0);
    EXPECT_EQ (rect->bottom, 150);
    EXPECT_EQ (rect->right, 150);

    // The editor made for the rectangle tells the host the value once.
    ASSERT_TRUE (idleUntilAutomations (1));
    EXPECT_EQ (host.takeAutomations(), (std::vector<Vst2Host::Automation> { { 0, 0.2f } }));
}

// Hosts that break the rules: blocks longer than announced, missing and
// repeated buffers, processing after a suspend, absurd sizes, empty events.

TEST_F (Vst2HostTest, MissingAndRepeatedBuffersInLongBlocks)
{
    // 512 samples are announced, then 512 and 1100 are processed into one buffer given twice; with
    // the transport unchanged, the second block again has pulses at 0 and 1001.
    resume (48000.0f, 512);
    setTransport (120.0, 0.0, 48000.0);
    std::vector<float> shared (1100, 7.0f);
    float* sameTwice[] = { shared.data(), shared.data() };
    effect->processReplacing (effect, nullptr, sameTwice, 512);
    effect->processReplacing (effect, nullptr, sameTwice, 1100);
    EXPECT_EQ (firstStarts (shared, 2), (std::vector<int64_t> { 0, 1001 }));

    std::vector<float> left (2000, 7.0f);
    // With the right output null, the left one is still rendered.
    float* leftOnly[] = { left.data(), nullptr };
    effect->processReplacing (effect, nullptr, leftOnly, 2000);
    EXPECT_EQ (firstStarts (left, 2), (std::vector<int64_t> { 0, 1001 }));

    // No buffers, and no buffer array at all: the only expectation is that processing returns.
    float* none[] = { nullptr, nullptr };
    effect->processReplacing (effect, nullptr, none, 2000);
    effect->processReplacing (effect, nullptr, nullptr, 2000);
}

TEST_F (Vst2HostTest, AfterASuspendBlocksAreSilent)
{
    resume (48000.0f, 256);
    setTransport (120.0, 0.0, 48000.0);
    std::vector<float> left (256, 7.0f), right (256, 7.0f);
    float* outputs[] = { left.data(), right.data() };
    effect->processReplacing (effect, nullptr, outputs, 256);

    // After a suspend, blocks must overwrite the host's 7s with silence on both outputs; the next
    // resume brings the clock back.
    dispatch (effMainsChanged, 0, 0);
    effect->processReplacing (effect, nullptr, outputs, 256);
    EXPECT_EQ (left, std::vector<float> (256, 0.0f));
    EXPECT_EQ (right, left);

    dispatch (effMainsChanged, 0, 1);
    effect->processReplacing (effect, nullptr, outputs, 256);
    EXPECT_EQ (left[0], quaverline::pulseShape::samples[0]);
}

TEST_F (Vst2HostTest, AnAbsurdBlockSizeCostsLittleMemory)
{
    // Memory mapped by the process is measured before a block size of INT32_MAX and then of -1 is
    // announced around resumes, and it may grow only by less than plausibleGrowth.
    const auto before = mappedBytes();
    dispatch (effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch (effSetBlockSize, 0, std::numeric_limits<int32_t>::max());
    dispatch (effMainsChanged, 0, 1);
    dispatch (effSetBlockSize, 0, -1);
    dispatch (effMainsChanged, 0, 0);
    dispatch (effMainsChanged, 0, 1);
    EXPECT_LT (mappedBytes(), before + plausibleGrowth);

    // After those sizes a 3000-sample block still renders the usual pulse starts.
    setTransport (120.0, 0.0, 48000.0);
    std::vector<float> left (3000), right (3000);
    float* outputs[] = { left.data(), right.data() };
    effect->processReplacing (effect, nullptr, outputs, 3000);
    EXPECT_EQ (firstStarts (left, 3), (std::vector<int64_t> { 0, 1001, 2001 }));
}

TEST_F (Vst2HostTest, TimesNoIntegerHoldsAreHarmless)
{
    // Found by fuzzing: JUCE's wrapper converted these to integers.
    resume (48000.0f, 256);

    // Non-finite or far-out values go into samplePos and nanoSeconds, marked valid; the first
    // sample must still be the pulse's first.
    for (const auto time :
         { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1.0e300, 1.0e19 })
    {
        setTransport (120.0, 0.0, 48000.0);
        host.timeInfo.samplePos = time;
        host.timeInfo.nanoSeconds = time;
        host.timeInfo.flags |= kVstNanosValid;
        std::vector<float> left (256), right (256);
        float* outputs[] = { left.data(), right.data() };
        effect->processReplacing (effect, nullptr, outputs, 256);
        EXPECT_EQ (left[0], quaverline::pulseShape::samples[0]);
    }
}

TEST_F (Vst2HostTest, SampleRatesThatAreNotRatesAreIgnored)
{
    // Found by fuzzing: JUCE's wrapper turned a tail of 0 s at a rate of NaN
    // into an integer.
    for (const auto rate :
         { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -48000.0f })
        EXPECT_EQ (dispatch (effSetSampleRate, 0, 0, nullptr, rate), 0);

    EXPECT_EQ (dispatch (effGetTailSize), 0);
    // Resuming with a NaN rate prepares at 44100, as the 919-sample spacing shows.
    resume (std::numeric_limits<float>::quiet_NaN(), 512);
    const auto signal = render (12, 512, 120.0, 0.0, 44100.0);
    EXPECT_EQ (firstStarts (signal, 3), (std::vector<int64_t> { 0, 919, 1838 }));
}

} // namespace quaverline::test
