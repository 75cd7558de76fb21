// Following a clock from an audio input: clocks rendered by Quaverline Sync's
// engine (steady, a tempo ramp, jitter, a missing pulse, inverted, stopped
// and started), fed in blocks as JACK would, and the tempo and position the
// follower gives held against the transport that rendered them.

#include "tools/jack/ClockFollower.h"
#include "engine/SyncClockRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace quaverline::test
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A stretch of the transport: rolling from the song's start at a tempo
    going from one value to another, or stopped.
*/
struct Stretch
{
    double seconds;
    double bpmFrom;
    double bpmTo;
    bool rolling = true;
};

/** A rendered clock, with where the transport was at each block. */
struct RenderedClock
{
    std::vector<float> signal;
    struct Block
    {
        int64_t frame;
        double position; // NaN: stopped
        double bpm;
    };
    std::vector<Block> blocks;

    /** The transport's position at a frame; NaN where it stood. */
    double positionAt (int64_t frame) const
    {
        const auto& block = blocks[size_t (frame / blockSize)];
        return block.position + double (frame - block.frame) * block.bpm / (60.0 * sampleRate);
    }

    double bpmAt (int64_t frame) const { return blocks[size_t (frame / blockSize)].bpm; }
};

RenderedClock render (const SyncSettings& settings, const std::vector<Stretch>& stretches)
{
    RenderedClock clock;
    SyncClockRenderer renderer;
    renderer.setSampleRate (sampleRate);
    std::vector<float> block (blockSize);

    for (const auto& stretch : stretches)
    {
        const int blocks = int (stretch.seconds * sampleRate / blockSize);
        double position = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            const double bpm = stretch.bpmFrom + (stretch.bpmTo - stretch.bpmFrom) * b / blocks;
            SyncTransport host;
            host.transport = { stretch.rolling, bpm, position };
            renderer.render (block.data(), nullptr, blockSize, host, settings);
            clock.blocks.push_back ({ int64_t (clock.signal.size()), stretch.rolling ? position : NAN, bpm });
            clock.signal.insert (clock.signal.end(), block.begin(), block.end());
            position += blockSize * bpm / (60.0 * sampleRate);
        }
    }

    return clock;
}

SyncSettings squareAt (int ppqn)
{
    SyncSettings settings;
    settings.pulsesPerQuarterNote = ppqn;
    settings.shape = SyncShape::square;
    settings.levelDb = 0.0;
    return settings;
}

/** What the follower said at the end of each block: how far its position was
    from the transport's (ms) and its tempo from the transport's (bpm).
*/
struct Following
{
    std::vector<double> positionErrorMs, tempoError;
    std::vector<int64_t> frames;
    std::vector<bool> running;
    int64_t runs = 0;
};

Following follow (const std::vector<float>& signal, const RenderedClock& clock, int ppqn, int feedBlock = 256)
{
    ClockFollower follower (ppqn, sampleRate);
    Following result;

    for (size_t done = 0; done + size_t (feedBlock) <= signal.size(); done += size_t (feedBlock))
    {
        follower.process (signal.data() + done, feedBlock, int64_t (done));
        const auto frame = int64_t (done) + feedBlock;
        const double truth = clock.positionAt (frame - 1);
        const auto position = follower.quarterNotesAt (double (frame - 1));
        const auto bpm = follower.bpm();
        const double msPerQuarterNote = 60000.0 / clock.bpmAt (frame - 1);

        result.frames.push_back (frame);
        result.running.push_back (follower.isRunning (double (frame)));
        result.positionErrorMs.push_back (position && std::isfinite (truth) ? (*position - truth) * msPerQuarterNote
                                                                            : NAN);
        result.tempoError.push_back (bpm ? *bpm - clock.bpmAt (frame - 1) : NAN);
    }

    result.runs = follower.runs();
    return result;
}

/** The first frame from which on the tempo stays within a tolerance. */
int64_t lockedFrom (const Following& following, double bpmTolerance, size_t from = 0)
{
    int64_t locked = -1;

    for (size_t k = from; k < following.frames.size(); ++k)
    {
        const bool within = std::abs (following.tempoError[k]) <= bpmTolerance;

        if (! within)
            locked = -1;
        else if (locked < 0)
            locked = following.frames[k];
    }

    return locked;
}

/** The largest position error from a frame on. */
double worstPositionMs (const Following& following, int64_t from, int64_t to = INT64_MAX)
{
    double worst = 0.0;

    for (size_t k = 0; k < following.frames.size(); ++k)
        if (following.frames[k] >= from && following.frames[k] < to && std::isfinite (following.positionErrorMs[k]))
            worst = std::max (worst, std::abs (following.positionErrorMs[k]));

    return worst;
}
} // namespace

TEST (ClockFollower, LocksWithinABeatAndSettlesWithinFour)
{
    const int64_t beat = 24000; // 120 bpm

    for (const int ppqn : { 4, 24, 96 })
        for (const bool classic : { true, false })
            for (const bool inverted : { false, true })
            {
                auto settings = squareAt (ppqn);
                settings.shape = classic ? SyncShape::classic : SyncShape::square;
                settings.negativePolarity = inverted;
                const auto clock = render (settings, { { 12.0, 120.0, 120.0 } });
                const auto following = follow (clock.signal, clock, ppqn);
                const auto name = std::to_string (ppqn) + " PPQN" + (classic ? " classic" : " square") +
                                  (inverted ? " inverted" : "");

                EXPECT_LE (lockedFrom (following, 0.1), beat) << name;
                EXPECT_LE (lockedFrom (following, 0.01), 4 * beat) << name;
                EXPECT_LE (worstPositionMs (following, 4 * beat), 0.1) << name;
                EXPECT_EQ (following.runs, 1) << name;
            }
}

TEST (ClockFollower, FollowsATempoRampWithinTwoMilliseconds)
{
    // 120 to 140 bpm over 8 bars of 4/4, after two steady bars.
    const auto clock = render (squareAt (24), { { 24.0, 120.0, 140.0 } });
    const auto following = follow (clock.signal, clock, 24);
    EXPECT_LE (worstPositionMs (following, 24000), 2.0);
    EXPECT_LE (std::abs (following.tempoError.back()), 0.5);
}

TEST (ClockFollower, AMissingPulseOrJitterBarelyMovesTheTempo)
{
    const auto clock = render (squareAt (24), { { 10.0, 120.0, 120.0 } });

    // Pulse 200 (at 200000 samples, or the sample after) taken out.
    auto missing = clock.signal;
    std::fill (missing.begin() + 199990, missing.begin() + 200300, 0.0f);
    const auto withGap = follow (missing, clock, 24);
    EXPECT_LE (lockedFrom (withGap, 0.1), 24000);
    EXPECT_LE (worstPositionMs (withGap, 4 * 24000), 0.1);

    // Every pulse moved by up to 0.5 ms either way.
    std::vector<float> jittered (clock.signal.size(), 0.0f);
    std::mt19937 random (2026);
    std::uniform_int_distribution<int> shift (-24, 24);

    for (int64_t tick = 0; tick * 1000 + 1000 < int64_t (jittered.size()); ++tick)
    {
        const auto at = tick * 1000 + shift (random) + 24;
        std::fill (jittered.begin() + at, jittered.begin() + at + 240, 1.0f);
    }

    const auto withJitter = follow (jittered, clock, 24);
    EXPECT_LE (lockedFrom (withJitter, 0.1, 48), 2 * 24000);
}

TEST (ClockFollower, StopsWhenTheClockFallsSilentAndStartsARunAgain)
{
    const auto clock =
        render (squareAt (24), { { 4.0, 120.0, 120.0 }, { 2.0, 120.0, 120.0, false }, { 4.0, 90.0, 90.0 } });
    const auto following = follow (clock.signal, clock, 24);

    // Silent from 4 s: not running once two spacings (1000 samples each) have passed.
    for (size_t k = 0; k < following.frames.size(); ++k)
    {
        const auto frame = following.frames[k];

        if (frame > 4 * 48000 + 2100 && frame < 6 * 48000)
        {
            EXPECT_FALSE (following.running[k]) << frame;
        }
        else if (frame > 48000 && frame < 4 * 48000)
        {
            EXPECT_TRUE (following.running[k]) << frame;
        }
    }

    EXPECT_EQ (following.runs, 2);
    // The second run counts from its own first pulse, at its own tempo.
    EXPECT_LE (worstPositionMs (following, 6 * 48000 + 4 * 32000), 0.1);
    EXPECT_NEAR (following.tempoError.back(), 0.0, 0.01);
}

} // namespace quaverline::test
