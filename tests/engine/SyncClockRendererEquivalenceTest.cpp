// Quaverline Sync's renderer against the sample-by-sample renderer it
// replaced: for every setting, transport, block split and output buffer, the
// same samples on both outputs bit for bit, and the same status. A table of
// the hard cases, and a seeded sweep of random scenarios (its size from
// QUAVERLINE_SWEEP_SCENARIOS, for longer runs by hand).

#include "engine/MusicalTime.h"
#include "engine/SyncClockRenderer.h"
#include "tests/support/CaseName.h"
#include "tests/support/RandomScenarios.h"
#include "tests/support/ReferenceSyncClockRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace quaverline::test
{

namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// One block's two channel buffers, both filled with 7.0f before rendering, so a sample that one
// renderer writes and the other skips shows up as a difference.
struct Output
{
    std::vector<float> left, right;

    Output (int numSamples)
        : left (size_t (numSamples), 7.0f)
        , right (size_t (numSamples), 7.0f)
    {
    }

    // Gives the renderer's right output for a buffer choice. own is the separate right vector.
    // none passes null. Any other choice returns the left buffer, so both outputs share memory and
    // the right vector keeps its 7.0f in both runs.
    float* rightFor (RightBuffer buffer)
    {
        return buffer == RightBuffer::own ? right.data() : buffer == RightBuffer::none ? nullptr : left.data();
    }
};

/** The first sample where two outputs differ, or -1. */
int64_t firstDifferent (const std::vector<float>& a, const std::vector<float>& b)
{
    // memcmp compares bit patterns rather than using ==, so NaNs with the same bits match, and +0
    // and -0 do not. b is read at every index of a, which holds because both outputs are sized
    // from the same block.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return int64_t (i);

    return -1;
}

/** Renders the scenario with both renderers; an empty text when every sample matches. */
std::string firstDifference (const SyncScenario& scenario)
{
    // Fresh renderers with the same sample rate start from the same state, so any later difference
    // comes from rendering alone.
    SyncClockRenderer renderer;
    ReferenceSyncClockRenderer reference;
    renderer.setSampleRate (scenario.sampleRate);
    reference.setSampleRate (scenario.sampleRate);

    for (size_t b = 0; b < scenario.blocks.size(); ++b)
    {
        const auto& block = scenario.blocks[b];
        // Each block gets new buffers, and both renderers get the same host transport and settings
        // as the previous block's state carried forward.
        Output rendered (block.numSamples), expected (block.numSamples);
        renderer.render (
            rendered.left.data(), rendered.rightFor (scenario.right), block.numSamples, block.host, block.settings);
        reference.render (
            expected.left.data(), expected.rightFor (scenario.right), block.numSamples, block.host, block.settings);

        // Names the block by index, length, position and tempo, so a failure message shows where
        // the renderers parted.
        const auto where = "block " + std::to_string (b) + " (" + std::to_string (block.numSamples) + " samples from " +
                           std::to_string (block.host.transport.ppqPosition) + " at " +
                           std::to_string (block.host.transport.bpm) + " bpm), ";

        // The left channel is checked before the right, and the first differing sample is reported
        // with both values.
        for (const auto& [name, ours, theirs] : { std::tuple { "left", &rendered.left, &expected.left },
                                                  std::tuple { "right", &rendered.right, &expected.right } })
            if (const auto i = firstDifferent (*ours, *theirs); i >= 0)
                return where + name + " sample " + std::to_string (i) + ": " + std::to_string ((*ours)[size_t (i)]) +
                       " instead of " + std::to_string ((*theirs)[size_t (i)]);

        // Equal samples are not enough: the statuses must match too, compared as plain ints.
        if (int (renderer.getStatus()) != int (reference.getStatus()))
            return where + "status";
    }

    // An empty text means every block matched, which is what the tests expect.
    return {};
}

/** Blocks that follow on from each other with the host's 4/4 bar, as a host
    playing straight through.
*/
SyncScenario playing (const SyncSettings& settings, double bpm, double start, std::vector<int> sizes)
{
    SyncScenario scenario;
    double position = start;

    for (const auto size : sizes)
    {
        // Each block reports a bar start at the position floored to a multiple of four quarter
        // notes, in 4/4. For example, 3.9 gives 0, 5.0 gives 4, and -1.0 gives -4. A NaN or
        // infinite position passes through unchanged.
        SyncTransport host { { true, bpm, position }, true, std::floor (position / 4.0) * 4.0, 4, 4 };
        scenario.blocks.push_back ({ size, host, settings });
        // Advances by the block's length in quarter notes at the scenario's sample rate, so each
        // block starts where the last one ended.
        position += musicalTime::quarterNotesIn (size, bpm, scenario.sampleRate);
    }

    return scenario;
}

// Applies one change to default settings. A plain function pointer is enough because each lambda
// passed in captures nothing.
SyncSettings with (void (*change) (SyncSettings&))
{
    SyncSettings settings;
    change (settings);
    return settings;
}

struct HardCase
{
    std::string name;
    SyncScenario scenario;
};

// Lets gtest print a parameter by its name instead of dumping its bytes.
void PrintTo (const HardCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<HardCase> hardCases()
{
    const auto square = with ([] (SyncSettings& s) { s.shape = SyncShape::square; });
    const auto earlier = with ([] (SyncSettings& s) { s.offsetMs = -20.0; });
    const auto later = with ([] (SyncSettings& s) { s.offsetMs = 20.0; });
    const auto barOut = with ([] (SyncSettings& s) { s.right = SyncRightOutput::bar; });
    const auto runOut = with ([] (SyncSettings& s) { s.right = SyncRightOutput::run; });
    // A 1000 ms width at 96 PPQN is far longer than the gap between ticks, so the pulse has to
    // stop at the halfway cap.
    const auto wideSquare = with (
        [] (SyncSettings& s)
        {
            s.shape = SyncShape::square;
            s.widthMs = 1000.0;
            s.pulsesPerQuarterNote = 96;
        });

    std::vector<HardCase> cases {
        { "FromZero", playing ({}, 120.0, 0.0, { 512, 512, 4096 }) },
        { "CatchUpFromTickSix", playing ({}, 120.0, 0.25, { 4096, 4096 }) },
        { "EarlierAcrossTheStart", playing (earlier, 120.0, -0.1, { 4096, 4096 }) },
        { "LaterAcrossTheStart", playing (later, 120.0, 0.0, { 4096, 4096 }) },
        { "BarOutputAcrossBars", playing (barOut, 140.0, 3.9, { 4096, 65536 }) },
        { "RunOutputFromPreRoll", playing (runOut, 120.0, -1.0, { 4096, 4096, 4096 }) },
        { "HalfwayCap", playing (wideSquare, 120.0, 0.0, { 4096, 4096 }) },
        { "TempoZero", playing (square, 0.0, 1.0, { 512, 512 }) },
        { "HugeTempo", playing (square, 1.0e6, 0.0, { 4096 }) },
        { "NotANumber", playing (barOut, 120.0, nan, { 512 }) },
        { "Infinite", playing (barOut, 120.0, infinity, { 512 }) },
        { "InfiniteTempo", playing ({}, infinity, 0.0, { 512 }) },
        { "NegativeTempo", playing ({}, -120.0, 3.0, { 512 }) },
        { "Huge", playing ({}, 120.0, 1.0e300, { 512 }) },
        { "AcrossABinade", playing (barOut, 120.0, 1024.0 - 0.01, { 8192 }) },
    };

    // Every start mode from mid-bar, at every resolution that catches up and one that does not.
    for (const auto start : { SyncStart::nextBar, SyncStart::nextBeat, SyncStart::atOnce })
        for (const int ppqn : { 3, 4, 24, 96 })
        {
            SyncSettings settings;
            settings.start = start;
            settings.pulsesPerQuarterNote = ppqn;
            // Names the case from the start mode's int value and the resolution, for example
            // "Start1At24Ppqn". Each case starts 2.37 quarter notes in, which is mid-bar.
            cases.push_back ({ "Start" + std::to_string (int (start)) + "At" + std::to_string (ppqn) + "Ppqn",
                               playing (settings, 133.0, 2.37, { 65536 }) });
        }

    // A loop back, with the clock playing ahead of the host.
    auto loop = playing (earlier, 120.0, 7.5, { 4096, 4096 });
    // After the two blocks from 7.5, the host jumps back to 4.0 with its bar at 4.0, while the
    // settings keep the clock ahead of the host.
    loop.blocks.push_back ({ 4096, { { true, 120.0, 4.0 }, true, 4.0, 4, 4 }, earlier });
    cases.push_back ({ "EarlierAcrossALoop", loop });

    // A pulse cut short: the shape changes from square to classic mid-pulse,
    // then the width shrinks mid-pulse.
    auto cut = playing (wideSquare, 120.0, 0.0, { 10 });
    // Switches to default settings, with the classic shape, a few samples after the wide square
    // pulse went high.
    cut.blocks.push_back ({ 200, { { true, 120.0, 0.0001 }, true, 0.0, 4, 4 }, SyncSettings {} });
    auto narrow = wideSquare;
    narrow.widthMs = 0.1;
    cut.blocks.push_back ({ 20, { { true, 120.0, 1.0 }, true, 0.0, 4, 4 }, wideSquare });
    // Back to the wide square, then the same shape with a 0.1 ms width while that pulse is still
    // high.
    cut.blocks.push_back ({ 200, { { true, 120.0, 1.001 }, true, 0.0, 4, 4 }, narrow });
    cases.push_back ({ "PulseCutBySettings", cut });

    // The bar pulse goes on into a pre-roll that follows a jump back.
    auto preRoll = playing (barOut, 120.0, 0.0, { 30 });
    // A jump back to just before zero, 30 samples after the bar pulse began.
    preRoll.blocks.push_back ({ 4096, { { true, 120.0, -0.01 }, true, 0.0, 4, 4 }, barOut });
    cases.push_back ({ "BarPulseIntoPreRoll", preRoll });

    return cases;
}

class SyncRendererEquivalence : public testing::TestWithParam<HardCase>
{
};

TEST_P (SyncRendererEquivalence, GivesTheReferenceSamples)
{
    // Every case runs with all three right-buffer choices. The scenario is copied each time
    // because its right field is overwritten.
    for (const auto right : { RightBuffer::own, RightBuffer::none, RightBuffer::left })
    {
        auto scenario = GetParam().scenario;
        scenario.right = right;
        EXPECT_EQ (firstDifference (scenario), "") << "right buffer " << int (right);
    }
}

INSTANTIATE_TEST_SUITE_P (SyncClockRenderer,
                          SyncRendererEquivalence,
                          testing::ValuesIn (hardCases()),
                          caseName<HardCase>);

TEST (SyncClockRendererSweep, RandomScenariosGiveTheReferenceSamples)
{
    // A fixed seed makes the sweep repeat the same scenarios. ASSERT stops at the first scenario
    // that differs.
    std::mt19937_64 random (20261213);
    const int scenarios = sweepScenarios();

    for (int n = 0; n < scenarios; ++n)
    {
        const auto scenario = randomSyncScenario (random);
        ASSERT_EQ (firstDifference (scenario), "") << "scenario " << n << " at " << scenario.sampleRate << " Hz";
    }
}
} // namespace

} // namespace quaverline::test
