// Finding and measuring pulses in recordings made here: clean renders of the
// engines, and the same with pulses removed, moved, inverted, offset, with
// noise and hum, through an AC coupling, resampled and delayed. Each report
// must say what was done, within the tolerances stated with each case.

#include "tools/pulses/RecordingAnalysis.h"
#include "engine/MusicalTime.h"
#include "engine/SyncClockRenderer.h"
#include "tools/analyze/ReportText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace quaverline::test
{

namespace
{
// Used for the 20 Hz high-pass coefficient and the 50 Hz hum below.
constexpr double pi = 3.14159265358979323846;

/** Seconds of Quaverline Sync's clock (its defaults: Quaverline's pulse at
    24 PPQN) from position 0, in blocks of 512, on one channel.
*/
std::vector<float> render (double sampleRate, double bpm, double seconds, SyncSettings settings = {})
{
    // A fresh renderer per call, so no state carries between renders; each block gets a playing
    // transport whose position is computed from the block's first sample.
    SyncClockRenderer renderer;
    renderer.setSampleRate (sampleRate);
    // Truncates to whole samples, e.g. 2 s at 44100 Hz gives 88200.
    std::vector<float> signal (static_cast<size_t> (seconds * sampleRate));

    for (size_t done = 0; done < signal.size(); done += 512)
    {
        SyncTransport host;
        host.transport = { true, bpm, musicalTime::quarterNotesIn (double (done), bpm, sampleRate) };
        // The last block may be short: 88200 samples are 172 full blocks (88064) plus 136.
        renderer.render (
            signal.data() + done, nullptr, int (std::min<size_t> (512, signal.size() - done)), host, settings);
    }

    return signal;
}

// Default settings with only the resolution and shape changed.
SyncSettings atResolution (int ppqn, SyncShape shape = SyncShape::classic)
{
    SyncSettings settings;
    settings.pulsesPerQuarterNote = ppqn;
    settings.shape = shape;
    return settings;
}

// Only the tempo is given; the analysis must infer the resolution.
ClockKnowledge atTempo (double bpm)
{
    ClockKnowledge knowledge;
    knowledge.tempoBpm = bpm;
    return knowledge;
}

// Only the resolution is given; the analysis must infer the tempo.
ClockKnowledge atResolutionOf (int ppqn)
{
    ClockKnowledge knowledge;
    knowledge.ppqn = ppqn;
    return knowledge;
}

ClockReport analyse (const std::vector<std::vector<float>>& channels,
                     double sampleRate,
                     ClockKnowledge knowledge = {},
                     const std::vector<float>* reference = nullptr)
{
    // Default options; EXPECT_TRUE records a failure but does not stop the test.
    const auto found = findPulses ({ sampleRate, channels }, {});
    EXPECT_TRUE (found.has_value());

    if (reference == nullptr)
        return measureClock (*found, sampleRate, knowledge);

    // Pulses of the reference are handed to measureClock, which pairs them with the recording's to
    // measure latency and unpartnered pulses.
    const auto theirs = findPulses ({ sampleRate, { *reference } }, {});
    return measureClock (*found, sampleRate, knowledge, &*theirs);
}

ClockReport analyse (const std::vector<float>& signal, double sampleRate, ClockKnowledge knowledge = {})
{
    return analyse (std::vector<std::vector<float>> { signal }, sampleRate, knowledge);
}

/** Where pulse k starts, by the clock's grid (the first sample at or past its tick). */
size_t pulseStart (const std::vector<float>& signal, int k)
{
    // Starting at -1 makes the first rising crossing of 0.3 count as pulse 0; if there are fewer
    // than k+1 pulses, the result is signal.size().
    int seen = -1;

    for (size_t i = 0; i < signal.size(); ++i)
        if (std::abs (signal[i]) > 0.3f && (i == 0 || std::abs (signal[i - 1]) <= 0.3f) && ++seen == k)
            return i;

    return signal.size();
}
} // namespace

TEST (RecordingAnalysis, CleanRendersGiveTempoResolutionAndNoJitter)
{
    // 12 renders in all; at 1 PPQN, 8 s gives 16 pulses at 120 bpm, where 2 s would give only 4.
    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (const int ppqn : { 1, 4, 24, 96 })
        {
            const auto signal = render (sampleRate, 120.0, ppqn == 1 ? 8.0 : 2.0, atResolution (ppqn));
            // Three analyses of one signal: with the tempo given, the resolution is inferred; with
            // the resolution given, the tempo; with neither, only the pulse rate.
            const auto withTempo = analyse (signal, sampleRate, atTempo (120.0));
            const auto withResolution = analyse (signal, sampleRate, atResolutionOf (ppqn));
            const auto bare = analyse (signal, sampleRate);

            EXPECT_EQ (withTempo.ppqn, ppqn) << sampleRate << " Hz";
            EXPECT_NEAR (*withResolution.tempoBpm, 120.0, 0.01) << ppqn << " PPQN at " << sampleRate << " Hz";
            // 120 bpm is 2 quarter notes a second, so the rate is 2·ppqn, e.g. 48 Hz at 24 PPQN,
            // within 0.1 %.
            EXPECT_NEAR (*bare.pulseRateHz, 2.0 * ppqn, 0.001 * ppqn);
            EXPECT_TRUE (withTempo.missing.empty());
            EXPECT_TRUE (withTempo.extra.empty());
            // On the first sample at or past each tick: within a sample of the line.
            EXPECT_LE (withTempo.jitterMaxMs, 1000.0 / sampleRate);
            EXPECT_NEAR (*withTempo.driftPpm, 0.0, 100.0);
            EXPECT_EQ (withTempo.polarity, Polarity::positive);
            // 0.99 × 0.95 ≈ 0.9405, about -0.53 dBFS.
            EXPECT_NEAR (withTempo.peakDbfs, 20.0 * std::log10 (0.99 * 0.95), 0.01);
        }
}

TEST (RecordingAnalysis, RemovedMovedAndExtraPulses)
{
    // 24 PPQN at 120 bpm and 48 kHz puts a pulse every 1000 samples: 96 pulses in 2 s.
    auto signal = render (48000.0, 120.0, 2.0);

    // Pulse 10 (at 10000 samples) is removed; pulse 20 moved 24 samples (0.5 ms) on.
    const auto removed = pulseStart (signal, 10);
    // Overwrites the pulse with a level far below the 0.3 crossing, so it no longer counts.
    std::fill (signal.begin() + std::ptrdiff_t (removed), signal.begin() + std::ptrdiff_t (removed + 97), 0.001f);
    // With pulse 10 gone, pulseStart's index 19 is original pulse 20.
    const auto moved = pulseStart (signal, 19);
    // Moves the window's last 24 samples to its front, which delays everything before them, the
    // pulse included, by 24 samples (0.5 ms).
    std::rotate (signal.begin() + std::ptrdiff_t (moved),
                 signal.begin() + std::ptrdiff_t (moved + 200 - 24),
                 signal.begin() + std::ptrdiff_t (moved + 200));
    // An extra pulse 300 samples after pulse 30.
    const auto extraAt = pulseStart (signal, 29) + 300;
    std::fill (signal.begin() + std::ptrdiff_t (extraAt), signal.begin() + std::ptrdiff_t (extraAt + 50), 0.9f);

    const auto report = analyse (signal, 48000.0, atTempo (120.0));
    ASSERT_EQ (report.missing.size(), 1u);
    // Missing and extra pulses are reported in seconds: 10000 / 48000 ≈ 0.2083 s.
    EXPECT_NEAR (report.missing[0], 10000.0 / 48000.0, 0.0005);
    ASSERT_EQ (report.extra.size(), 1u);
    EXPECT_NEAR (report.extra[0], double (extraAt) / 48000.0, 0.0001);
    // The jitter comes from the 0.5 ms move of pulse 20.
    EXPECT_NEAR (report.jitterMaxMs, 0.5, 0.05);
    EXPECT_EQ (report.ppqn, 24);
}

TEST (RecordingAnalysis, SwungClocksAreMeasuredAgainstTheSwungGrid)
{
    // pulsesPerPair counts the pulses in a swung pair of units. At 24 PPQN a sixteenth is 6
    // pulses, so a pair is 12; at 4 PPQN a sixteenth is 1, so a pair is 2; at 2 PPQN an eighth is
    // 1, so a pair is 2.
    const struct
    {
        int ppqn;
        SyncSwingUnit unit;
        double swing;
        int pulsesPerPair;
    } cases[] = {
        { 24, SyncSwingUnit::sixteenth, 58.0, 12 }, { 24, SyncSwingUnit::eighth, 66.0, 24 },
        { 4, SyncSwingUnit::sixteenth, 75.0, 2 },   { 96, SyncSwingUnit::sixteenth, 54.0, 48 },
        { 2, SyncSwingUnit::eighth, 60.0, 2 },
    };

    for (const auto& c : cases)
    {
        auto settings = atResolution (c.ppqn, SyncShape::square);
        settings.widthMs = 1.0;
        settings.swingPercent = c.swing;
        settings.swingUnit = c.unit;
        const auto name = std::to_string (c.ppqn) + " PPQN, " + std::to_string (c.swing) + " %";
        // 6 s gives enough pairs to measure the swing.
        auto signal = render (48000.0, 120.0, 6.0, settings);
        const auto report = analyse (signal, 48000.0, atTempo (120.0));

        ASSERT_TRUE (report.swingPercent) << name;
        EXPECT_NEAR (*report.swingPercent, c.swing, 0.5) << name;
        EXPECT_EQ (report.pulsesPerPair, c.pulsesPerPair) << name;
        EXPECT_EQ (report.swingUnit, c.unit == SyncSwingUnit::eighth ? 8 : 16) << name;
        EXPECT_EQ (report.ppqn, c.ppqn) << name;
        EXPECT_TRUE (report.missing.empty()) << name;
        EXPECT_TRUE (report.extra.empty()) << name;
        // Two samples at 48 kHz, about 0.042 ms.
        EXPECT_LE (report.jitterMaxMs, 2000.0 / 48000.0) << name;

        // A pulse taken out is missing where the swung grid had it, and
        // nothing else moves.
        const auto removed = pulseStart (signal, 7);
        // 48 samples, the 1 ms width of the square pulse at 48 kHz.
        std::fill (signal.begin() + std::ptrdiff_t (removed), signal.begin() + std::ptrdiff_t (removed + 48), 0.001f);
        const auto gap = analyse (signal, 48000.0, atTempo (120.0));
        ASSERT_EQ (gap.missing.size(), 1u) << name;
        // The gap is reported where the swung grid placed the pulse, not where a straight grid
        // would.
        EXPECT_NEAR (gap.missing[0], double (removed) / 48000.0, 0.0001) << name;
        EXPECT_TRUE (gap.extra.empty()) << name;
        EXPECT_LE (gap.jitterMaxMs, 2000.0 / 48000.0) << name;
    }

    // Stated, where it is too slight to show through jitter.
    auto settings = atResolution (24, SyncShape::square);
    settings.swingPercent = 52.0;
    ClockKnowledge stated = atTempo (120.0);
    stated.swingPercent = 52.0;
    stated.swingUnit = 16;
    stated.ppqn = 24;
    const auto report = analyse (render (48000.0, 120.0, 4.0, settings), 48000.0, stated);
    // Stated swing is reported back exactly, and the jitter check below shows the grid used it.
    EXPECT_EQ (report.swingPercent, 52.0);
    EXPECT_EQ (report.swingUnit, 16);
    EXPECT_LE (report.jitterMaxMs, 2000.0 / 48000.0);
}

TEST (RecordingAnalysis, InvertedOffsetNoisyHummingAndAcCoupledRecordings)
{
    const auto clean = render (48000.0, 120.0, 2.0);
    const auto cleanReport = analyse (clean, 48000.0, atTempo (120.0));
    // A fixed seed makes the noise, and so the test, repeatable.
    std::mt19937 random (14);
    std::uniform_real_distribution<float> noise (-0.01f, 0.01f); // -40 dBFS

    std::vector<float> inverted, offset, noisy, coupled;
    // State of a one-pole high-pass, y[n] = a·(y[n-1] + x[n] - x[n-1]), which keeps edges but lets
    // flat tops decay.
    float highPassed = 0.0f, previous = 0.0f;
    // a ≈ 0.99738 at 48 kHz.
    const float coupling = float (std::exp (-2.0 * pi * 20.0 / 48000.0)); // 20 Hz high-pass

    for (size_t i = 0; i < clean.size(); ++i)
    {
        const auto x = clean[i];
        inverted.push_back (-x);
        // A 0.2 DC offset moves the whole signal, not just the pulses.
        offset.push_back (x + 0.2f);
        // A 50 Hz hum at amplitude 0.01, on top of the uniform noise.
        noisy.push_back (x + noise (random) + 0.01f * float (std::sin (2.0 * pi * 50.0 * double (i) / 48000.0)));
        highPassed = coupling * (highPassed + x - previous);
        previous = x;
        coupled.push_back (highPassed);
    }

    // Holds references to the vectors above, which outlive the loop.
    const struct
    {
        const char* name;
        const std::vector<float>& signal;
        Polarity polarity;
        double jitterMs;
    } cases[] = {
        { "inverted", inverted, Polarity::negative, 0.021 },
        { "offset", offset, Polarity::positive, 0.021 },
        { "noise and hum", noisy, Polarity::positive, 0.03 },
        { "AC coupled", coupled, Polarity::positive, 0.03 },
    };

    for (const auto& c : cases)
    {
        const auto report = analyse (c.signal, 48000.0, atTempo (120.0));
        // Every change must find exactly as many pulses as the clean render.
        EXPECT_EQ (report.pulses, cleanReport.pulses) << c.name;
        EXPECT_EQ (report.polarity, c.polarity) << c.name;
        EXPECT_EQ (report.ppqn, 24) << c.name;
        EXPECT_LE (report.jitterMaxMs, c.jitterMs) << c.name;
        EXPECT_TRUE (report.missing.empty() && report.extra.empty()) << c.name;
    }
}

TEST (RecordingAnalysis, ResampledAndDelayedAgainstAReference)
{
    // 48 kHz recorded at 44.1 kHz: linear interpolation onto the new grid.
    const auto original = render (48000.0, 120.0, 2.0);
    std::vector<float> resampled;

    // Steps 48000/44100 ≈ 1.0884 source samples per output sample; stopping before the last sample
    // keeps original[i + 1] in range.
    for (double t = 0.0; t < double (original.size() - 1); t += 48000.0 / 44100.0)
    {
        const auto i = size_t (t);
        resampled.push_back (float (original[i] + (t - double (i)) * (original[i + 1] - original[i])));
    }

    const auto report = analyse (resampled, 44100.0, atTempo (120.0));
    EXPECT_EQ (report.ppqn, 24);
    EXPECT_LE (report.jitterMaxMs, 0.05);
    EXPECT_TRUE (report.missing.empty());

    // Delayed by 317 samples against the render it came from, in the right
    // channel of a stereo file whose left is silent, with pulse 50 lost.
    std::vector<float> delayed (317, 0.001f);
    // Drops the last 317 samples, so the delayed copy keeps the original length.
    delayed.insert (delayed.end(), original.begin(), original.end() - 317);
    const auto lost = pulseStart (delayed, 50);
    // Looked for in the delayed copy, so the pulse is removed 317 samples later than in the
    // original.
    std::fill (delayed.begin() + std::ptrdiff_t (lost), delayed.begin() + std::ptrdiff_t (lost + 97), 0.001f);
    const std::vector<float> silent (delayed.size(), 0.0f);
    const auto latency = analyse ({ silent, delayed }, 48000.0, {}, &original);
    // Channels count from zero: the right one, which carries the pulses.
    EXPECT_EQ (latency.channel, 1);
    // 317 samples at 48 kHz is about 6.604 ms.
    EXPECT_NEAR (*latency.latencyMeanSamples, 317.0, 0.01);
    EXPECT_NEAR (*latency.latencyMinSamples, 317.0, 0.01);
    EXPECT_NEAR (*latency.latencyMaxSamples, 317.0, 0.01);
    EXPECT_NEAR (*latency.latencyMeanMs, 317.0 / 48.0, 0.001);
    ASSERT_EQ (latency.unpartnered.size(), 1u);
    // The lost pulse is reported at 50000 samples, pulse 50's time in the original.
    EXPECT_NEAR (latency.unpartnered[0], 50000.0 / 48000.0, 0.0001);
}

TEST (RecordingAnalysis, BlocksOfAnyLengthFindTheSamePulses)
{
    // A clock that starts late, so that the first pulse falls inside a block.
    auto signal = std::vector<float> (7777, 0.001f);
    // 133 bpm, so the spacing is not a round number of samples.
    const auto clock = render (48000.0, 133.0, 1.0);
    signal.insert (signal.end(), clock.begin(), clock.end());
    // Left channel all zeros, so finding the pulses also means choosing the right channel.
    const Recording recording { 48000.0, { std::vector<float> (signal.size(), 0.0f), signal } };

    // The block length is the whole signal, so this pass reads everything at once and sets the
    // expected result.
    RecordingInMemory whole (recording, int64_t (signal.size()));
    const auto expected = findPulses (whole, surveyLevels (whole), {});
    ASSERT_TRUE (expected.has_value());
    ASSERT_GT (expected->pulses.size(), 50u);
    EXPECT_EQ (expected->channel, 1);

    // The samples kept for the drawing are the recording's own around the first pulse.
    const auto keptStart = size_t (expected->aroundFirstPulseStart);
    // The kept window starts 20 samples before the first pulse and holds 4000 samples.
    EXPECT_EQ (keptStart, size_t (expected->pulses.front().time) - 20);
    ASSERT_EQ (expected->aroundFirstPulse.size(), 4000u);
    EXPECT_TRUE (std::equal (expected->aroundFirstPulse.begin(),
                             expected->aroundFirstPulse.end(),
                             signal.begin() + std::ptrdiff_t (keptStart)));

    // Lengths of 1, 7 and 97 split pulses and the window across block edges; 4096 holds many
    // pulses per block.
    for (const int64_t blockLength : { 1, 7, 97, 4096 })
    {
        RecordingInMemory inBlocks (recording, blockLength);
        const auto found = findPulses (inBlocks, surveyLevels (inBlocks), {});
        ASSERT_TRUE (found.has_value());
        ASSERT_EQ (found->pulses.size(), expected->pulses.size()) << blockLength;

        for (size_t k = 0; k < found->pulses.size(); ++k)
        {
            // Both the time and the width must match exactly, not merely fall within a tolerance.
            EXPECT_EQ (found->pulses[k].time, expected->pulses[k].time) << blockLength;
            EXPECT_EQ (found->pulses[k].width, expected->pulses[k].width) << blockLength;
        }

        EXPECT_EQ (found->aroundFirstPulseStart, expected->aroundFirstPulseStart) << blockLength;
        EXPECT_EQ (found->aroundFirstPulse, expected->aroundFirstPulse) << blockLength;
    }
}

TEST (RecordingAnalysis, WidthLevelAndTheirWarnings)
{
    // Fails both thresholds named in the summary: -20 dBFS is below -12, and 0.5 ms is narrower
    // than 2.5.
    SyncSettings narrow = atResolution (4, SyncShape::square);
    narrow.widthMs = 0.5;
    narrow.levelDb = -20.0;
    const auto report = analyse (render (48000.0, 120.0, 2.0, narrow), 48000.0);
    EXPECT_NEAR (report.widthMs, 0.5, 0.03);
    EXPECT_NEAR (report.peakDbfs, -20.0, 0.01);
    EXPECT_TRUE (report.belowWorkingLevel);
    EXPECT_TRUE (report.narrowerThanInputsNeed);
    const auto summary = summaryOf (report, "narrow.wav");
    EXPECT_NE (summary.find ("Warning: The pulses peak at -20.0 dBFS, below -12 dBFS"), std::string::npos);
    EXPECT_NE (summary.find ("Warning: The pulses are 0.50 ms wide: many clock inputs need at least 2.5 ms"),
               std::string::npos);

    // At 2 PPQN and 120 bpm the pulses are 250 ms apart, so 10 ms pulses fit easily between them.
    SyncSettings wide = atResolution (2, SyncShape::square);
    wide.widthMs = 10.0;
    const auto wideReport = analyse (render (48000.0, 120.0, 2.0, wide), 48000.0);
    EXPECT_NEAR (wideReport.widthMs, 10.0, 0.03);
    EXPECT_FALSE (wideReport.belowWorkingLevel || wideReport.narrowerThanInputsNeed);
    // The summary must contain no warning at all.
    EXPECT_EQ (summaryOf (wideReport, "wide.wav").find ("Warning:"), std::string::npos);
}

TEST (RecordingAnalysis, SamplesThatAreNoNumbersCountForNothing)
{
    auto signal = render (48000.0, 120.0, 1.0);
    const auto clean = analyse (signal, 48000.0, atTempo (120.0));

    // Alternates NaN (at 250, 2250, …) and infinity (at 1250, 3250, …), 250 samples past each
    // pulse's start.
    for (size_t i = 250; i < signal.size(); i += 1000)
        signal[i] = i % 2000 == 250 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();

    const auto report = analyse (signal, 48000.0, atTempo (120.0));
    EXPECT_EQ (report.pulses, clean.pulses);
    EXPECT_EQ (report.ppqn, 24);
    // Bad samples must not reach the statistics.
    EXPECT_TRUE (std::isfinite (report.jitterRmsMs));
}

TEST (RecordingAnalysis, SilenceHasNoPulsesAndAChannelMustExist)
{
    // One second of silence on one channel.
    const std::vector<float> silent (48000, 0.0f);
    const auto found = findPulses ({ 48000.0, { silent } }, {});
    ASSERT_TRUE (found.has_value());
    EXPECT_TRUE (found->pulses.empty());
    // The options { 1, std::nullopt } on a one-channel recording give no result.
    EXPECT_FALSE (findPulses ({ 48000.0, { silent } }, { 1, std::nullopt }).has_value());
    // A recording with no channels gives no result either.
    EXPECT_FALSE (findPulses ({ 48000.0, {} }, {}).has_value());
}

} // namespace quaverline::test
