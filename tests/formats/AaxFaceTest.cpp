// The AAX face's parameters object on its own, as the plug-in's library runs
// it: the play head it makes of the host transport, and what the processor
// and the host's notifications set off.

#include "formats/aax/AaxParametersObject.h"
#include "tests/support/AaxHostLinks.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

namespace quaverline::test
{

namespace
{
using FrameRate = juce::AudioPlayHead::FrameRate;

// A fresh links object and face are built for each test, and SetUp fails the test at once unless
// Initialize returns 0; links is passed as three of the face's host interfaces and its transport
// as the fourth.
class AaxFace : public testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ (face->Initialize (&links, &links, &links.transport), 0); }

    // Dereferences getPosition's result without checking it, and reads the transport again on each
    // call, so tests change links.transport between calls and compare.
    juce::AudioPlayHead::PositionInfo position() const { return *face->getPosition(); }

    aaxhost::HostLinks links { AAX_eStemFormat_Stereo };
    // Declared after links, so it is destroyed before links when the fixture goes.
    std::unique_ptr<quaverline::aax::AaxParametersObject> face =
        std::make_unique<quaverline::aax::AaxParametersObject>();
};

// One time code row: the name for the test's case name, the host's rate code, the frame rate
// expected back or none, and the frames per second that turns the offset into seconds.
struct TimeCodeCase
{
    const char* name;
    int32_t rate;
    std::optional<FrameRate> frameRate;
    double framesPerSecond;
};

class AaxTimeCode : public AaxFace, public testing::WithParamInterface<TimeCodeCase>
{
};
} // namespace

// The offset of 720 frames becomes the edit origin in seconds, e.g. 720 / 24 = 30 s, or 720 /
// 29.97002997 = 24.024 s.
TEST_P (AaxTimeCode, GivesTheFrameRateAndTheEditOrigin)
{
    links.transport.timeCodeRate = GetParam().rate;
    links.transport.timeCodeOffset = 720;
    const auto info = position();

    // The unknown rate 42 must give no frame rate at all, while the edit origin below is still
    // checked.
    EXPECT_EQ (info.getFrameRate().hasValue(), GetParam().frameRate.has_value());

    if (GetParam().frameRate.has_value())
    {
        EXPECT_EQ (*info.getFrameRate(), *GetParam().frameRate);
    }

    EXPECT_DOUBLE_EQ (*info.getEditOriginTime(), 720.0 / GetParam().framesPerSecond);
}

// Rate codes 1 to 7 each map to a frame rate; the 23.976 row expects a plain base of 24 with no
// pull-down flag, yet divides by 23.976.
INSTANTIATE_TEST_SUITE_P (
    AaxFace,
    AaxTimeCode,
    testing::Values (
        TimeCodeCase { "Fps24", 1, FrameRate().withBaseRate (24), 24.0 },
        TimeCodeCase { "Fps25", 2, FrameRate().withBaseRate (25), 25.0 },
        TimeCodeCase { "Fps2997", 3, FrameRate().withBaseRate (30).withPullDown(), 29.97002997 },
        TimeCodeCase { "Fps2997Drop", 4, FrameRate().withBaseRate (30).withPullDown().withDrop(), 29.97002997 },
        TimeCodeCase { "Fps30", 5, FrameRate().withBaseRate (30), 30.0 },
        TimeCodeCase { "Fps30Drop", 6, FrameRate().withBaseRate (30).withDrop(), 30.0 },
        TimeCodeCase { "Fps23976", 7, FrameRate().withBaseRate (24), 23.976 },
        TimeCodeCase { "Unknown", 42, std::nullopt, 24.0 }),
    caseName<TimeCodeCase>);

// With the time code rate left at its default, neither a frame rate nor an offset is reported.
TEST_F (AaxFace, WithoutTimeCodeThereIsNoFrameRate)
{
    const auto info = position();
    EXPECT_FALSE (info.getFrameRate().hasValue());
    EXPECT_EQ (*info.getEditOriginTime(), 0.0);
}

// 96000 samples read as 2.0 s, a rate of 48000; 1440000 ticks read as 1.5 quarter notes, so 960000
// ticks to a quarter note.
TEST_F (AaxFace, PositionsWhilePlayingAndStopped)
{
    auto& transport = links.transport;
    transport.tempo = 90.0;
    transport.sample = 96000;
    transport.selectionStart = 4800;
    transport.ticks = 1440000;

    transport.playing = true;
    auto info = position();
    EXPECT_TRUE (info.getIsPlaying());
    EXPECT_FALSE (info.getIsRecording());
    EXPECT_EQ (*info.getBpm(), 90.0);
    EXPECT_EQ (*info.getTimeInSamples(), 96000);
    EXPECT_EQ (*info.getTimeInSeconds(), 2.0);
    EXPECT_EQ (*info.getPpqPosition(), 1.5);
    EXPECT_EQ (*info.getPpqPositionOfLastBarStart(), 0.0);
    EXPECT_EQ (info.getTimeSignature()->numerator, 4);

    // Stopped, the position is the selection's start, or the current location
    // when the host has no selection.
    transport.playing = false;
    EXPECT_EQ (*position().getTimeInSamples(), 4800);
    transport.hasSelection = false;
    EXPECT_EQ (*position().getTimeInSamples(), 96000);

    // Queries that fail leave the defaults.
    transport.fails = true;
    // With every query failing, the playing flag, tempo, sample position and quarter note position
    // all come back as zero.
    info = position();
    EXPECT_FALSE (info.getIsPlaying());
    EXPECT_EQ (*info.getBpm(), 0.0);
    EXPECT_EQ (*info.getTimeInSamples(), 0);
    EXPECT_EQ (*info.getPpqPosition(), 0.0);
}

TEST_F (AaxFace, TheProcessorsChangesReachTheHost)
{
    auto& processor = face->getPluginInstance();
    auto& parameter = processor.getTimeSignatureParameter();

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (0.4f);
    parameter.endChangeGesture();

    EXPECT_EQ (links.requests,
               (std::vector<std::string> { "touch 0", "touch 0", "set 0 0.400000", "release 0", "release 0" }));
    EXPECT_EQ (processor.getTimeSignatureState().getIndex(), 12);

    // A display update shows up as exactly one pending change and one more latency report.
    int32_t changes = 0;
    const auto reports = links.latencyReports;
    processor.updateHostDisplay();
    face->GetNumberOfChanges (&changes);
    EXPECT_EQ (changes, 1);
    EXPECT_EQ (links.latencyReports, reports + 1);
}

// Both notifications return 0, and each flips the processor's realtime state.
TEST_F (AaxFace, OfflineNotificationsReachTheProcessor)
{
    auto& processor = face->getPluginInstance();

    EXPECT_EQ (face->NotificationReceived (AAX_eNotificationEvent_EnteringOfflineMode, nullptr, 0), 0);
    EXPECT_TRUE (processor.isNonRealtime());
    EXPECT_EQ (face->NotificationReceived (AAX_eNotificationEvent_ExitingOfflineMode, nullptr, 0), 0);
    EXPECT_FALSE (processor.isNonRealtime());
}

// A null answer pointer returns -20004; a null parameter ID, or ID "1" for the step count, returns
// -20001 instead; calls with a valid pointer, and field resets with null data, return 0.
TEST_F (AaxFace, NullAnswerPointersAreRefused)
{
    AAX_CString text;
    double value = 0.0;
    int32_t number = 0;

    EXPECT_EQ (face->GetParameterName ("0", nullptr), -20004);
    EXPECT_EQ (face->GetParameterNameOfLength ("0", nullptr, 4), -20004);
    EXPECT_EQ (face->GetParameterStringFromValue ("0", 0.0, nullptr, 4), -20004);
    EXPECT_EQ (face->GetParameterValueFromString ("0", nullptr, AAX_CString ("1")), -20004);
    EXPECT_EQ (face->GetParameterNormalizedValue ("0", nullptr), -20004);
    EXPECT_EQ (face->GetParameterNumberofSteps ("0", nullptr), -20004);
    EXPECT_EQ (face->GetParameterNumberofSteps ("1", &number), -20001);
    EXPECT_EQ (face->GetParameterNormalizedValue (nullptr, &value), -20001);
    EXPECT_EQ (face->GetParameterName (nullptr, &text), -20001);
    EXPECT_EQ (face->SetParameterNormalizedValue (nullptr, 0.5), -20001);
    EXPECT_EQ (face->GetNumberOfChunks (nullptr), -20004);
    EXPECT_EQ (face->GetChunkIDFromIndex (1, nullptr), -20004);
    EXPECT_EQ (face->GetChunk (aaxhost::stateChunkID, nullptr), -20004);
    EXPECT_EQ (face->SetChunk (aaxhost::stateChunkID, nullptr), -20004);
    EXPECT_EQ (face->SetChunk (aaxhost::controlsChunkID, nullptr), -20004);
    EXPECT_EQ (face->GetNumberOfParameters (&number), 0);
    EXPECT_EQ (face->ResetFieldData (6, nullptr, 8), 0);
    EXPECT_EQ (face->ResetFieldData (7, nullptr, 4), 0);
}

TEST_F (AaxFace, TheAudioCallbackAllocatesNothing)
{
    quaverline::aax::AaxParametersObject* instance = nullptr;
    int32_t prepared = 0;
    // Both fields go through the face before the context below points at the same two variables.
    ASSERT_EQ (face->ResetFieldData (quaverline::aax::pluginInstanceField, &instance, sizeof (instance)), 0);
    ASSERT_EQ (face->ResetFieldData (quaverline::aax::preparedFlagField, &prepared, sizeof (prepared)), 0);

    aaxhost::MidiNode midiIn, midiOut;
    AAX_CMidiPacket noteOn;
    noteOn.mLength = 3;
    noteOn.mData[0] = 0x90;
    // Sixteen copies of one three-byte note-on packet, status 0x90, so every block carries MIDI to
    // parse.
    midiIn.packets.assign (16, noteOn);

    std::vector<float> left (512), right (512);
    float* channels[] = { left.data(), right.data() };
    int32_t bufferSize = 512, bypass = 0;
    quaverline::aax::AlgorithmContext context { nullptr, channels, &bufferSize, &bypass,
                                                &midiIn, &midiOut, &instance,   &prepared };
    void* const instances[] = { &context };

    links.transport.playing = true;
    // Created after every buffer and packet is in place, so only the sixteen callback runs are
    // counted.
    ScopedAllocationCounter counter;

    // The pair of pointers is a range holding the one context, run once per block.
    for (int block = 0; block < 16; ++block)
        quaverline::aax::AaxParametersObject::algorithmProcessFunction (instances, instances + 1);

    EXPECT_EQ (counter.getCount(), 0);
}

} // namespace quaverline::test
