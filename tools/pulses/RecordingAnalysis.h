#pragma once

#include "tools/pulses/RecordingSource.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace quaverline
{

/** The levels of one channel: idle (the median of at most a million samples
    spread over the recording) and how far the signal reaches from there.
*/
struct ChannelLevels
{
    float idle = 0.0f;
    float up = 0.0f;   // the highest sample above idle
    float down = 0.0f; // the lowest sample below idle
    float step = 0.0f; // the median step between neighbouring samples
};

/** What one pass over a recording finds of its levels. */
struct RecordingLevels
{
    std::vector<ChannelLevels> channels;
    float loudest = 0.0f; // the largest magnitude of any sample, 0 for a silent recording
    bool readToEnd = true;
};

/** Surveys the levels of every channel, in one pass. */
RecordingLevels surveyLevels (RecordingSource& source);

/** One pulse found in a recording. */
struct FoundPulse
{
    double time = 0.0;  // its leading edge, in samples from the start, to a fraction of a sample
    double width = 0.0; // at half height, in samples
    float peak = 0.0f;  // the largest magnitude in it
};

enum class Polarity
{
    positive,
    negative
};

/** Where and how the pulses of one channel are found. */
struct PulseSearch
{
    std::optional<int> channel;       // none: the channel with the strongest pulses
    std::optional<Polarity> polarity; // none: found by itself
};

/** The pulses of one channel, found against thresholds taken from the
    recording's own levels: the idle level (the median), the pulse level (a
    high percentile in the pulses' direction), a threshold halfway between and
    a re-arming level a quarter of the way up. A pulse's time is where its
    leading edge crosses the threshold, interpolated between samples.
*/
struct FoundPulses
{
    int channel = 0;
    Polarity polarity = Polarity::positive;
    std::vector<FoundPulse> pulses;

    /** The channel's samples around the first pulse, from the sample
        aroundFirstPulseStart on: enough to draw it.
    */
    int64_t aroundFirstPulseStart = 0;
    std::vector<float> aroundFirstPulse;

    bool readToEnd = true;
};

/** Finds the pulses in a second pass over the recording, against the levels
    the first found; nothing for a channel that does not exist.
*/
std::optional<FoundPulses>
    findPulses (RecordingSource& source, const RecordingLevels& levels, const PulseSearch& search);

/** Both passes over a recording in memory. */
std::optional<FoundPulses> findPulses (const Recording& recording, const PulseSearch& search);

/** What a device on the cable receives, in numbers. */
struct ClockReport
{
    double sampleRate = 0.0;
    int channel = 0;
    Polarity polarity = Polarity::positive;
    std::size_t pulses = 0;

    double spacingMean = 0.0, spacingMin = 0.0, spacingMax = 0.0; // samples
    double fittedSpacing = 0.0;                                   // samples, from the straight-line fit
    double jitterRmsMs = 0.0, jitterMaxMs = 0.0;
    std::vector<double> timingErrorsMs; // each pulse against the fit

    std::optional<double> tempoBpm;
    std::optional<int> ppqn;
    std::optional<double> pulseRateHz; // when neither tempo nor resolution is known
    std::optional<double> driftPpm;    // against a stated tempo

    /** A swung clock: where the second unit of each pair starts, in percent
        of the pair, the pulses in a pair and the unit (8 or 16, when the
        resolution is known). Missing and extra pulses and the jitter are
        then measured against the swung grid.
    */
    std::optional<double> swingPercent;
    int pulsesPerPair = 0;
    std::optional<int> swingUnit;

    std::vector<double> missing; // seconds: where pulses should have been
    std::vector<double> extra;   // seconds

    double widthMs = 0.0;                // mean, at half height
    double peakDbfs = 0.0;               // the mean of the pulses' peaks
    bool belowWorkingLevel = false;      // peaks below -12 dBFS
    bool narrowerThanInputsNeed = false; // narrower than 1 ms

    std::optional<double> latencyMeanMs, latencyMinMs, latencyMaxMs;
    std::optional<double> latencyMeanSamples, latencyMinSamples, latencyMaxSamples;
    std::vector<double> unpartnered; // seconds: recorded pulses with no reference pulse, and the other way
};

/** What is known of the clock beforehand. */
struct ClockKnowledge
{
    std::optional<double> tempoBpm;
    std::optional<int> ppqn;
    std::optional<double> swingPercent; // 50: straight
    std::optional<int> swingUnit;       // 8 or 16
};

/** Measures found pulses (at least two); with a reference, the latency of each
    recorded pulse behind its partner there.
*/
ClockReport measureClock (const FoundPulses& found,
                          double sampleRate,
                          const ClockKnowledge& knowledge,
                          const FoundPulses* reference = nullptr);

} // namespace quaverline
