#include "tools/pulses/RecordingAnalysis.h"

#include "engine/MusicalTime.h"
#include "engine/SyncParameters.h"
#include "tools/pulses/Median.h"
#include "tools/pulses/SwingGrid.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace quaverline
{

namespace
{
double toMs (double samples, double sampleRate)
{
    return 1000.0 * samples / sampleRate;
}

/** The pulses in the clock's places: the times of those that count and their
    places, counted in spacings from the first.
*/
struct PlacedPulses
{
    double nominal = 0.0; // the median gap
    std::vector<double> times, places;
};

/** The mean, shortest and longest of the spacings between neighbouring pulses. */
void reportSpacings (const std::vector<double>& spacings, ClockReport& report)
{
    if (spacings.empty())
        return;

    report.spacingMean = std::accumulate (spacings.begin(), spacings.end(), 0.0) / double (spacings.size());
    const auto [shortest, longest] = std::minmax_element (spacings.begin(), spacings.end());
    report.spacingMin = *shortest;
    report.spacingMax = *longest;
}

/** Places each pulse in the clock: a gap of about two or more spacings holds
    missing pulses, one of less than half a spacing an extra pulse.
*/
PlacedPulses placePulses (const std::vector<FoundPulse>& pulses, double sampleRate, ClockReport& report)
{
    std::vector<double> gaps;

    for (std::size_t k = 1; k < pulses.size(); ++k)
        gaps.push_back (pulses[k].time - pulses[k - 1].time);

    PlacedPulses placed;
    placed.nominal = median (gaps);
    placed.times.push_back (pulses.front().time);
    placed.places.push_back (0.0);

    std::vector<double> spacings;
    double place = 0.0;

    for (std::size_t k = 1; k < pulses.size(); ++k)
    {
        const double gap = pulses[k].time - placed.times.back();

        if (gap < 0.5 * placed.nominal)
        {
            report.extra.push_back (pulses[k].time / sampleRate);
            continue;
        }

        const double steps = std::round (gap / placed.nominal);

        for (double missing = 1.0; missing < steps; ++missing)
            report.missing.push_back ((placed.times.back() + missing * gap / steps) / sampleRate);

        if (steps == 1.0)
            spacings.push_back (gap);

        place += steps;
        placed.times.push_back (pulses[k].time);
        placed.places.push_back (place);
    }

    reportSpacings (spacings, report);
    return placed;
}

/** Places each pulse on a swung grid: at the place whose time, counted on the
    grid from the last pulse placed, is nearest. A pulse less than half the
    way to the next place is extra; places passed over hold missing pulses.
*/
PlacedPulses placeSwungPulses (const std::vector<FoundPulse>& pulses,
                               const SwingGrid& grid,
                               double straightSpacing,
                               double sampleRate,
                               ClockReport& report)
{
    PlacedPulses placed;
    placed.nominal = straightSpacing;
    placed.times.push_back (pulses.front().time);
    placed.places.push_back (0.0);
    std::vector<double> spacings;
    long place = 0;

    for (std::size_t k = 1; k < pulses.size(); ++k)
    {
        const double last = placed.times.back();
        const double from = grid.positionOf (place);
        const auto timeOf = [&] (long p) { return last + (grid.positionOf (p) - from) * straightSpacing; };
        const double time = pulses[k].time;

        if (time - last < 0.5 * (timeOf (place + 1) - last))
        {
            report.extra.push_back (time / sampleRate);
            continue;
        }

        auto next = place + 1;

        while (std::abs (timeOf (next + 1) - time) < std::abs (timeOf (next) - time))
            ++next;

        for (auto passed = place + 1; passed < next; ++passed)
            report.missing.push_back (timeOf (passed) / sampleRate);

        if (next == place + 1)
            spacings.push_back (time - last);

        place = next;
        placed.times.push_back (time);
        placed.places.push_back (grid.positionOf (place));
    }

    reportSpacings (spacings, report);
    return placed;
}

/** The straight line through the pulses, by least squares on their places,
    and each pulse's timing error against it.
*/
void fitLine (const PlacedPulses& placed, double sampleRate, ClockReport& report)
{
    const auto& times = placed.times;
    const auto& places = placed.places;
    const double n = double (times.size());
    const double meanPlace = std::accumulate (places.begin(), places.end(), 0.0) / n;
    const double meanTime = std::accumulate (times.begin(), times.end(), 0.0) / n;
    double covariance = 0.0, variance = 0.0;

    for (std::size_t k = 0; k < times.size(); ++k)
    {
        covariance += (places[k] - meanPlace) * (times[k] - meanTime);
        variance += (places[k] - meanPlace) * (places[k] - meanPlace);
    }

    const double slope = variance > 0.0 ? covariance / variance : placed.nominal;
    const double start = meanTime - slope * meanPlace;
    report.fittedSpacing = slope;
    double squares = 0.0;

    for (std::size_t k = 0; k < times.size(); ++k)
    {
        const double error = toMs (times[k] - (start + slope * places[k]), sampleRate);
        report.timingErrorsMs.push_back (error);
        squares += error * error;
        report.jitterMaxMs = std::max (report.jitterMaxMs, std::abs (error));
    }

    report.jitterRmsMs = std::sqrt (squares / n);
}

/** The swing of the clock: what its gaps show, and what is stated of it
    (which wins); nothing for a straight clock.
*/
std::optional<SwingOfGaps> swingOf (const std::vector<FoundPulse>& pulses, const ClockKnowledge& knowledge)
{
    if (knowledge.swingPercent == 50.0)
        return std::nullopt;

    std::vector<double> gaps;

    for (std::size_t k = 1; k < pulses.size(); ++k)
        gaps.push_back (pulses[k].time - pulses[k - 1].time);

    auto swing = swingOfGaps (gaps);

    // A stated swing where the gaps show none (a slight swing lost in jitter):
    // the straight spacing is the middle gap, the pair from the unit.
    if (! swing && knowledge.swingPercent && knowledge.swingUnit && knowledge.ppqn && gaps.size() >= 2)
        swing = SwingOfGaps { 0.5, 0, median (gaps) };

    if (! swing)
        return std::nullopt;

    if (knowledge.swingPercent)
        swing->swing = *knowledge.swingPercent / 100.0;

    if (knowledge.swingUnit && knowledge.ppqn && *knowledge.ppqn * 8 % *knowledge.swingUnit == 0)
        swing->pulsesPerPair = *knowledge.ppqn * 8 / *knowledge.swingUnit;

    return swing->pulsesPerPair >= 2 ? swing : std::nullopt;
}

/** The pulses placed on the swung grid, at the place in its pair of the first
    pulse that fits the first few thousand pulses best.
*/
PlacedPulses placeOnSwungGrid (const std::vector<FoundPulse>& pulses,
                               const SwingOfGaps& swing,
                               double sampleRate,
                               ClockReport& report)
{
    SwingGrid grid { swing.swing, swing.pulsesPerPair, 0 };
    const std::vector<FoundPulse> first (pulses.begin(),
                                         pulses.begin() + std::ptrdiff_t (std::min<std::size_t> (pulses.size(), 4000)));
    double best = std::numeric_limits<double>::infinity();
    int bestPhase = 0;

    for (int phase = 0; phase < grid.pulsesPerPair; ++phase)
    {
        grid.phase = phase;
        ClockReport trial;
        fitLine (placeSwungPulses (first, grid, swing.straightSpacing, sampleRate, trial), sampleRate, trial);
        const double misfit = trial.jitterRmsMs + double (trial.missing.size() + trial.extra.size());

        if (misfit < best)
        {
            best = misfit;
            bestPhase = phase;
        }
    }

    grid.phase = bestPhase;
    report.swingPercent = 100.0 * swing.swing;
    report.pulsesPerPair = swing.pulsesPerPair;
    return placeSwungPulses (pulses, grid, swing.straightSpacing, sampleRate, report);
}

/** Tempo and resolution from the fitted spacing and what is known. */
void nameTempo (const ClockKnowledge& knowledge, double sampleRate, ClockReport& report)
{
    const double spacingSeconds = report.fittedSpacing / sampleRate;

    if (knowledge.tempoBpm && ! knowledge.ppqn)
    {
        // The nearest of the resolutions a clock may have.
        const double pulsesPerQuarterNote = musicalTime::secondsPerMinute / (*knowledge.tempoBpm * spacingSeconds);
        const auto& resolutions = syncParameters::resolutions;
        const auto nearest = std::min_element (resolutions.begin(),
                                               resolutions.end(),
                                               [&] (int a, int b) {
                                                   return std::abs (std::log (a / pulsesPerQuarterNote)) <
                                                          std::abs (std::log (b / pulsesPerQuarterNote));
                                               });
        report.ppqn = *nearest;
        report.tempoBpm = knowledge.tempoBpm;
    }
    else if (knowledge.ppqn)
    {
        report.ppqn = knowledge.ppqn;
        report.tempoBpm =
            knowledge.tempoBpm.value_or (musicalTime::secondsPerMinute / (*knowledge.ppqn * spacingSeconds));
    }
    else
    {
        report.pulseRateHz = 1.0 / spacingSeconds;
    }

    if (knowledge.tempoBpm)
    {
        const double expectedSpacing = musicalTime::secondsPerMinute / (*knowledge.tempoBpm * *report.ppqn);
        report.driftPpm = (expectedSpacing / spacingSeconds - 1.0) * 1.0e6;
    }
}

/** The pulses' mean width and peak, and whether a clock input can take them. */
void measureShape (const std::vector<FoundPulse>& pulses, double sampleRate, ClockReport& report)
{
    double widths = 0.0, peaks = 0.0;

    for (const auto& pulse : pulses)
    {
        widths += pulse.width;
        peaks += pulse.peak;
    }

    report.widthMs = toMs (widths / double (pulses.size()), sampleRate);
    const double peak = peaks / double (pulses.size());
    report.peakDbfs = peak > 0.0 ? 20.0 * std::log10 (peak) : -999.0;
    report.belowWorkingLevel = report.peakDbfs < -12.0;
    report.narrowerThanInputsNeed = report.widthMs < 1.0;
}

/** The latency behind a reference: the first pulses are partners, the others
    partner the reference pulse nearest to where that puts them.
*/
void measureLatency (const std::vector<FoundPulse>& pulses,
                     const std::vector<FoundPulse>& theirs,
                     double nominal,
                     double sampleRate,
                     ClockReport& report)
{
    const double lag = pulses.front().time - theirs.front().time;
    std::vector<bool> partnered (theirs.size(), false);
    std::vector<double> latencies;

    for (const auto& pulse : pulses)
    {
        const double expected = pulse.time - lag;
        const auto after = std::lower_bound (
            theirs.begin(), theirs.end(), expected, [] (const FoundPulse& p, double t) { return p.time < t; });
        auto nearest = after;

        if (after == theirs.end() ||
            (after != theirs.begin() && expected - std::prev (after)->time < after->time - expected))
            nearest = std::prev (after);

        if (std::abs (nearest->time - expected) < 0.5 * nominal)
        {
            partnered[size_t (nearest - theirs.begin())] = true;
            latencies.push_back (pulse.time - nearest->time);
        }
        else
        {
            report.unpartnered.push_back (pulse.time / sampleRate);
        }
    }

    for (std::size_t k = 0; k < theirs.size(); ++k)
        if (! partnered[k])
            report.unpartnered.push_back (theirs[k].time / sampleRate);

    std::sort (report.unpartnered.begin(), report.unpartnered.end());

    if (latencies.empty())
        return;

    const auto [least, most] = std::minmax_element (latencies.begin(), latencies.end());
    const double mean = std::accumulate (latencies.begin(), latencies.end(), 0.0) / double (latencies.size());
    report.latencyMeanSamples = mean;
    report.latencyMinSamples = *least;
    report.latencyMaxSamples = *most;
    report.latencyMeanMs = toMs (mean, sampleRate);
    report.latencyMinMs = toMs (*least, sampleRate);
    report.latencyMaxMs = toMs (*most, sampleRate);
}
} // namespace

ClockReport measureClock (const FoundPulses& found,
                          double sampleRate,
                          const ClockKnowledge& knowledge,
                          const FoundPulses* reference)
{
    ClockReport report;
    report.sampleRate = sampleRate;
    report.channel = found.channel;
    report.polarity = found.polarity;
    report.pulses = found.pulses.size();

    if (found.pulses.size() < 2)
        return report;

    const auto swing = swingOf (found.pulses, knowledge);
    const auto placed = swing ? placeOnSwungGrid (found.pulses, *swing, sampleRate, report)
                              : placePulses (found.pulses, sampleRate, report);
    fitLine (placed, sampleRate, report);
    nameTempo (knowledge, sampleRate, report);

    // The unit: a pair of eighths is a quarter note's pulses, of sixteenths half that.
    if (swing && report.ppqn)
        for (const int unit : { 8, 16 })
            if (*report.ppqn * 8 == unit * report.pulsesPerPair)
                report.swingUnit = unit;
    measureShape (found.pulses, sampleRate, report);

    if (reference != nullptr && ! reference->pulses.empty())
        measureLatency (found.pulses, reference->pulses, placed.nominal, sampleRate, report);

    return report;
}

} // namespace quaverline
