// Quaverline Sync 1.1's clock settings: swing, Clock 2 on the right output and
// a bar pulse every N bars.

#include "engine/SyncClockRenderer.h"
#include "tests/engine/SyncRendering.h"
#include "tests/support/RandomScenarios.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quaverline::test
{

namespace
{
/** Where a tick at a straight position in the bar is played: the swing's
    definition, written out apart from the engine's.
*/
double playedPosition (double straight, double barLength, double swing, double pairLength)
{
    const double pairStart = std::floor (straight / pairLength) * pairLength;
    const double q = straight - pairStart;

    if (pairStart + pairLength > barLength)
        return straight;

    return pairStart + (q <= pairLength / 2.0 ? q * 2.0 * swing
                                              : swing * pairLength + (q - pairLength / 2.0) * 2.0 * (1.0 - swing));
}

SyncSettings squarePulses (int ppqn)
{
    SyncSettings settings;
    settings.pulsesPerQuarterNote = ppqn;
    settings.shape = SyncShape::square;
    settings.widthMs = 0.5;
    settings.barIndex = 6; // 4/4
    return settings;
}
} // namespace

TEST (SyncSwing, EveryTickWhereTheDefinitionPutsIt)
{
    struct Meter
    {
        int barIndex;
        double barLength;
    };

    for (const auto meter : { Meter { 6, 4.0 }, Meter { 5, 3.5 } }) // 4/4, and 7/8 with a pair cut short
        for (const int ppqn : { 4, 24, 96 })
            for (const auto unit : { SyncSwingUnit::eighth, SyncSwingUnit::sixteenth })
                for (const double swing : { 50.0, 54.0, 66.0, 75.0 })
                    for (const double bpm : { 90.0, 150.0 })
                        for (const double sampleRate : { 44100.0, 96000.0 })
                        {
                            auto settings = squarePulses (ppqn);
                            settings.barIndex = meter.barIndex;
                            settings.swingPercent = swing;
                            settings.swingUnit = unit;
                            const double samplesPerQuarterNote = sampleRate * 60.0 / bpm;
                            const int numSamples = int (2.0 * meter.barLength * samplesPerQuarterNote);
                            const auto starts = pulseStarts (
                                render (settings, { sampleRate, bpm, 0.0, numSamples, 512, 4, 4, false }).left);

                            // The ticks of two bars, each played where the swing puts it.
                            std::vector<double> expected;
                            const double tick = double (static_cast<float> (1.0 / ppqn));
                            const double pairLength = unit == SyncSwingUnit::eighth ? 1.0 : 0.5;

                            for (int k = 0;; ++k)
                            {
                                const double straight = k * tick;
                                const double barStart = std::floor (straight / meter.barLength) * meter.barLength;
                                const double played =
                                    barStart +
                                    playedPosition (straight - barStart, meter.barLength, swing / 100.0, pairLength);

                                if (played * samplesPerQuarterNote >= numSamples - 1)
                                    break;

                                expected.push_back (played * samplesPerQuarterNote);
                            }

                            const auto name = std::to_string (ppqn) + " PPQN, " + std::to_string (swing) + " % on " +
                                              (unit == SyncSwingUnit::eighth ? "8ths" : "16ths") + ", bar " +
                                              std::to_string (meter.barLength) + ", " + std::to_string (bpm) +
                                              " bpm at " + std::to_string (sampleRate);
                            ASSERT_EQ (starts.size(), expected.size()) << name;

                            // Each pulse on the first sample at or past its tick, within a sample.
                            for (size_t i = 0; i < starts.size(); ++i)
                                ASSERT_NEAR (double (starts[i]), expected[i] + 0.5, 0.51) << name << ", tick " << i;
                        }
}

TEST (SyncSwing, LeavesTheRunLineAndTheBarPulseWhereTheyWere)
{
    for (const auto right : { SyncRightOutput::run, SyncRightOutput::bar })
    {
        auto straight = squarePulses (24);
        straight.right = right;
        auto swung = straight;
        swung.swingPercent = 66.0;
        const Rolling fourBars { 48000.0, 120.0, 0.0, 8 * 24000 };

        EXPECT_EQ (render (swung, fourBars).right, render (straight, fourBars).right);
    }
}

TEST (SyncClock2, IsTheSameClockAtItsOwnResolutionThroughStopsLoopsAndTempoChanges)
{
    // Random transports (stops, loops, relocations, tempo changes) with random
    // settings, swing too: the right output is what the left gives at Clock
    // 2's resolution, and the left is untouched by it.
    std::mt19937_64 random (202612131);

    for (int n = 0; n < 300; ++n)
    {
        const auto scenario = randomSyncScenario (random);
        const int secondResolution = std::array { 1, 2, 4, 24, 96 }[size_t (n % 5)];
        SyncClockRenderer both, leftAlone, rightAlone;

        for (auto* renderer : { &both, &leftAlone, &rightAlone })
            renderer->setSampleRate (scenario.sampleRate);

        for (const auto& block : scenario.blocks)
        {
            auto settings = block.settings;
            settings.right = SyncRightOutput::clock2;
            settings.pulsesPerQuarterNote2 = secondResolution;
            settings.swingPercent = n % 3 == 0 ? 60.0 : 50.0;

            auto alone = settings;
            alone.right = SyncRightOutput::clock;
            auto second = alone;
            second.pulsesPerQuarterNote = secondResolution;

            const auto size = size_t (block.numSamples);
            std::vector<float> left (size), right (size), expectedLeft (size), expectedRight (size);
            both.render (left.data(), right.data(), block.numSamples, block.host, settings);
            leftAlone.render (expectedLeft.data(), nullptr, block.numSamples, block.host, alone);
            rightAlone.render (expectedRight.data(), nullptr, block.numSamples, block.host, second);

            ASSERT_EQ (std::memcmp (left.data(), expectedLeft.data(), size * sizeof (float)), 0) << "scenario " << n;
            ASSERT_EQ (std::memcmp (right.data(), expectedRight.data(), size * sizeof (float)), 0) << "scenario " << n;
        }
    }
}

TEST (SyncClock2, TwoDevicesFromOneStart)
{
    // 24 PPQN on the left and 2 PPQN on the right, from the same downbeat.
    auto settings = squarePulses (24);
    settings.right = SyncRightOutput::clock2;
    const auto rendered = render (settings, { 48000.0, 120.0, 0.0, 4 * 24000 });
    const auto left = pulseStarts (rendered.left);
    const auto right = pulseStarts (rendered.right);

    ASSERT_EQ (right.size(), 8u);
    EXPECT_EQ (left.size(), 96u);

    // Within a sample: the 24 PPQN tick is a float a little longer than 1/24.
    for (size_t i = 0; i < right.size(); ++i)
        EXPECT_NEAR (double (right[i]), double (left[i * 12]), 1.0);
}

TEST (SyncBarEvery, PulsesOnBarsCountedFromTheSongsStartThroughLoopsAndRelocations)
{
    // 4/4 set by hand, a bar pulse every 4 bars, 120 bpm: 96000 samples a bar.
    // Bars 0 to 9 played, then a relocation into bar 6 (the middle of the
    // second group), then a loop from bar 10 back to bar 3.
    auto settings = squarePulses (4);
    settings.right = SyncRightOutput::bar;
    settings.barEvery = 4;
    SyncClockRenderer renderer;
    renderer.setSampleRate (48000.0);

    const struct
    {
        double fromBar;
        double toBar;
        std::vector<double> pulsedBars;
    } stretches[] = {
        { 0.0, 10.0, { 0.0, 4.0, 8.0 } },
        { 6.5, 10.0, { 8.0 } },
        { 3.0, 9.0, { 4.0, 8.0 } },
    };

    for (const auto& stretch : stretches)
    {
        const int numSamples = int ((stretch.toBar - stretch.fromBar) * 96000.0);
        std::vector<float> left (512), block (512), right;

        for (int done = 0; done < numSamples; done += 512)
        {
            SyncTransport host;
            host.transport = { true, 120.0, stretch.fromBar * 4.0 + done / 24000.0 };
            renderer.render (left.data(), block.data(), 512, host, settings);
            right.insert (right.end(), block.begin(), block.end());
        }

        const auto starts = pulseStarts (right);
        ASSERT_EQ (starts.size(), stretch.pulsedBars.size()) << "from bar " << stretch.fromBar;

        for (size_t i = 0; i < starts.size(); ++i)
            EXPECT_NEAR (double (starts[i]), (stretch.pulsedBars[i] - stretch.fromBar) * 96000.0, 1.0);
    }
}

TEST (SyncBarEvery, CountsTheHostsBarsWhereTheHostCountsThem)
{
    // A host in its bar 5 (counted from 0) at a position of 0, as after a
    // meter change: with a pulse every 2 bars, bar 6 is the first pulsed.
    auto settings = squarePulses (4);
    settings.barIndex = -1;
    settings.right = SyncRightOutput::bar;
    settings.barEvery = 2;
    SyncClockRenderer renderer;
    renderer.setSampleRate (48000.0);
    std::vector<float> left (512), block (512), right;

    for (int done = 0; done < 3 * 96000; done += 512)
    {
        SyncTransport host { { true, 120.0, done / 24000.0 }, true, 0.0, 4, 4, true, 5 };
        host.barStartPosition = std::floor (host.transport.ppqPosition / 4.0) * 4.0;
        host.barCount = 5 + int64_t (host.barStartPosition / 4.0);
        renderer.render (left.data(), block.data(), 512, host, settings);
        right.insert (right.end(), block.begin(), block.end());
    }

    // Bars 6 and 8 (the last block reaches into bar 8).
    const auto starts = pulseStarts (right);
    ASSERT_EQ (starts.size(), 2u);
    EXPECT_NEAR (double (starts[0]), 96000.0, 1.0);
    EXPECT_NEAR (double (starts[1]), 3 * 96000.0, 1.0);
}

} // namespace quaverline::test
