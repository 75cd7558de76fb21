#include "tools/pulses/RecordingAnalysis.h"
#include "tools/pulses/SampleWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quaverline
{

namespace
{
/** A pulse reaches at least -30 dBFS from idle (a clock at Quaverline Sync's
    lowest level, -24 dBFS, does; hum or noise at -40 dBFS does not), and
    stands well above the sample-to-sample steps of the rest of the signal
    (the classic idle signal steps by its own height every sample).
*/
constexpr float lowestPulse = 0.0316f;
constexpr float clearOfSteps = 8.0f;

/** The samples around the first pulse that its drawing needs: from 20 before
    its edge to at most 4000 on.
*/
constexpr int64_t beforeFirstPulse = 20;
constexpr int64_t aroundFirstPulseLength = 4000;

float medianOf (std::vector<float>& values)
{
    auto middle = values.begin() + std::ptrdiff_t (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

/** One channel's levels, sample by sample as the blocks come. The median and
    the typical step come from at most a million samples spread evenly over
    the recording, which is enough for the idle level, wherever hum, noise or
    an offset puts it. Samples that are not numbers (a float WAV may hold
    them) count for nothing.
*/
class LevelSurvey
{
public:
    explicit LevelSurvey (int64_t numFrames)
        : spacing (std::max<int64_t> (1, numFrames / 1000000))
    {
        spread.reserve (size_t (numFrames / spacing + 1));
        steps.reserve (size_t (numFrames / spacing + 1));
    }

    void add (const float* samples, int64_t length)
    {
        for (int64_t i = 0; i < length; ++i)
        {
            const auto sample = samples[i];

            if (stepPending)
            {
                if (const auto difference = std::abs (sample - stepFrom); std::isfinite (difference))
                    steps.push_back (difference);

                stepPending = false;
            }

            loudest = std::max (loudest, std::abs (sample));

            if (std::isfinite (sample))
            {
                lowest = std::min (lowest, sample);
                highest = std::max (highest, sample);
            }

            if (--untilSpread > 0)
                continue;

            untilSpread = spacing;
            stepFrom = sample;
            stepPending = true;

            if (std::isfinite (sample))
                spread.push_back (sample);
        }
    }

    /** The largest magnitude of any sample so far. */
    float getLoudest() const noexcept { return loudest; }

    ChannelLevels finish()
    {
        ChannelLevels levels;

        if (spread.empty())
            return levels;

        levels.idle = medianOf (spread);
        levels.up = highest - levels.idle;
        levels.down = levels.idle - lowest;

        if (! steps.empty())
            levels.step = medianOf (steps);

        return levels;
    }

private:
    int64_t spacing;
    int64_t untilSpread = 1;
    std::vector<float> spread, steps;
    float lowest = std::numeric_limits<float>::infinity();
    float highest = -std::numeric_limits<float>::infinity();
    float stepFrom = 0.0f;
    bool stepPending = false;
    float loudest = 0.0f;
};

/** The pulses of one channel, sample by sample as the blocks come: heights
    above idle in the pulses' direction; a pulse starts where the height rises
    through the threshold, ends where it falls back through it, and the next
    may start once the height has dropped below the re-arming level. A sample
    that is not a number is idle here.
*/
class PulseDetector
{
public:
    PulseDetector (FoundPulses& foundPulses, float idleLevel, float reach)
        : found (foundPulses)
        , idle (idleLevel)
        , sign (foundPulses.polarity == Polarity::positive ? 1.0f : -1.0f)
        , threshold (0.5f * reach)
        , rearm (0.25f * reach)
    {
    }

    void add (const float* samples, int64_t length)
    {
        for (int64_t k = 0; k < length; ++k)
            addSample (samples[k]);

        keepAroundFirstPulse (samples, length);
        done += length;
    }

    /** Hands the kept samples over to the pulses found. */
    void finish()
    {
        found.aroundFirstPulseStart = aroundFirstPulse.getStart();
        found.aroundFirstPulse = aroundFirstPulse.release();
    }

private:
    void addSample (float sample)
    {
        const auto i = index++;
        const float h = std::isfinite (sample) ? sign * (sample - idle) : 0.0f;
        const float magnitude = std::abs (idle + sign * h);

        if (i == 0)
        {
            // A pulse already high on the first sample rose from idle just before it.
            inPulse = h >= threshold;
            armed = ! inPulse && h < rearm;
            pulse = { inPulse ? threshold / h - 1.0 : 0.0, 0.0, magnitude };
        }
        else if (inPulse)
        {
            pulse.peak = std::max (pulse.peak, magnitude);

            if (h < threshold)
            {
                pulse.width = crossing (i, h) - pulse.time;
                found.pulses.push_back (pulse);
                inPulse = false;
            }
        }
        else if (armed && h >= threshold)
        {
            pulse = { crossing (i, h), 0.0, magnitude };
            inPulse = true;
            armed = false;
        }

        if (! inPulse && h < rearm)
            armed = true;

        if (inPulse && firstPulseEdge < 0)
            firstPulseEdge = int64_t (pulse.time);

        previousHeight = h;
    }

    /** Where the height crossed the threshold between the sample before i and i. */
    double crossing (int64_t i, float height) const
    {
        const double before = previousHeight, after = height;
        return double (i - 1) + (double (threshold) - before) / (after - before);
    }

    /** Keeps the samples the first pulse's drawing needs, and no more:
        before it comes, only those just before where it may rise.
    */
    void keepAroundFirstPulse (const float* samples, int64_t length)
    {
        const auto end = done + length;
        const auto from = firstPulseEdge < 0 ? end - beforeFirstPulse - 1 : firstPulseEdge - beforeFirstPulse;
        const auto to = firstPulseEdge < 0
                            ? end
                            : std::max<int64_t> (0, firstPulseEdge - beforeFirstPulse) + aroundFirstPulseLength;
        aroundFirstPulse.keep (samples, done, length, from, to);
    }
    FoundPulses& found;
    float idle, sign, threshold, rearm;
    int64_t done = 0, index = 0;
    bool inPulse = false, armed = false;
    FoundPulse pulse;
    float previousHeight = 0.0f;
    int64_t firstPulseEdge = -1;
    SampleWindow aroundFirstPulse;
};
} // namespace

RecordingLevels surveyLevels (RecordingSource& source)
{
    std::vector<LevelSurvey> surveys;
    RecordingLevels levels;

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
        surveys.emplace_back (source.getNumFrames());

    levels.readToEnd = source.forEachBlock (
        [&] (const float* const* channels, int64_t length)
        {
            for (size_t channel = 0; channel < surveys.size(); ++channel)
                surveys[channel].add (channels[channel], length);
        });

    for (auto& survey : surveys)
    {
        levels.channels.push_back (survey.finish());
        levels.loudest = std::max (levels.loudest, survey.getLoudest());
    }

    return levels;
}

std::optional<FoundPulses>
    findPulses (RecordingSource& source, const RecordingLevels& levels, const PulseSearch& search)
{
    const auto numChannels = int (levels.channels.size());

    if (search.channel && (*search.channel < 0 || *search.channel >= numChannels))
        return std::nullopt;

    if (numChannels == 0)
        return std::nullopt;

    // The channel with the strongest pulses, unless one is named.
    FoundPulses found;
    float strongest = -1.0f;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto& channelLevels = levels.channels[size_t (channel)];
        const auto strength = std::max (channelLevels.up, channelLevels.down);

        if ((! search.channel || channel == *search.channel) && strength > strongest)
        {
            strongest = strength;
            found.channel = channel;
        }
    }

    const auto& chosen = levels.channels[size_t (found.channel)];
    found.polarity = search.polarity.value_or (chosen.up >= chosen.down ? Polarity::positive : Polarity::negative);
    const float reach = found.polarity == Polarity::positive ? chosen.up : chosen.down;

    if (! (reach > lowestPulse && reach > clearOfSteps * chosen.step))
        return found;

    PulseDetector detector (found, chosen.idle, reach);
    found.readToEnd = source.forEachBlock ([&] (const float* const* channels, int64_t length)
                                           { detector.add (channels[found.channel], length); });
    detector.finish();
    return found;
}

std::optional<FoundPulses> findPulses (const Recording& recording, const PulseSearch& search)
{
    RecordingInMemory source (recording);
    return findPulses (source, surveyLevels (source), search);
}

} // namespace quaverline
