#include "tools/jack/ClockFollower.h"

#include <algorithm>
#include <cmath>

namespace quaverline
{

namespace
{
// Below this, the difference between highs and lows is noise, not a clock.
constexpr float quietest = 0.05f;
} // namespace

ClockFollower::ClockFollower (int pulsesPerQuarterNote, double rate) noexcept
    : ppqn (std::max (1, pulsesPerQuarterNote))
    , sampleRate (rate > 0.0 && std::isfinite (rate) ? rate : 48000.0)
{
}

void ClockFollower::process (const float* samples, int numSamples, int64_t first) noexcept
{
    // The highs and lows fall back toward each other over about two seconds,
    // and the share of time above the middle is taken over about one.
    const auto fallBack = float (1.0 / (2.0 * sampleRate));
    const double shareRate = 1.0 / sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = std::isfinite (samples[i]) ? std::clamp (samples[i], -16.0f, 16.0f) : 0.0f;
        const float range = high - low;
        high = std::max (x, high - range * fallBack);
        low = std::min (x, low + range * fallBack);
        const float middle = (high + low) / 2.0f;
        const bool above = x > middle;

        // The first excursion out of quiet is a pulse: the side it goes to is
        // the pulses' side, until the signal clearly spends less time on the
        // other (a clock near half high and half low keeps its side).
        if (range <= quietest && high - low > quietest)
        {
            pulseIsHigh = above;
            highShare = above ? 0.25 : 0.75;
        }

        highShare += ((above ? 1.0 : 0.0) - highShare) * shareRate;

        if (highShare < 0.3 || highShare > 0.7)
            pulseIsHigh = highShare < 0.3;

        const bool inPulseNow = above == pulseIsHigh;
        const float rearm = pulseIsHigh ? low + (high - low) * 0.25f : high - (high - low) * 0.25f;

        if (! inPulse && inPulseNow && hasPrevious && high - low > quietest)
        {
            // The crossing of the middle, between the previous sample and this one.
            const float step = x - previous;
            const double fraction = step != 0.0f ? std::clamp (double ((middle - previous) / step), 0.0, 1.0) : 1.0;
            onEdge (double (first + i) - 1.0 + fraction);
            inPulse = true;
        }
        else if (inPulse && (pulseIsHigh ? x < rearm : x > rearm))
        {
            inPulse = false;
        }

        previous = x;
        hasPrevious = true;
    }
}

void ClockFollower::restartAtNextPulse() noexcept
{
    restartPending = true;
}

void ClockFollower::onEdge (double frame) noexcept
{
    const bool restart = restartPending && count > 0 && isRunning (frame);
    const bool newRun = count == 0 || ! isRunning (frame) || restart;
    restartPending = false;

    if (newRun)
    {
        count = 0;
        ++runCount;

        if (! restart)
            spacing = 0.0;
    }

    double place = 0.0;

    if (! newRun)
    {
        const double gap = frame - lastFrame;
        const double expected = spacing > 0.0 ? spacing : gap;

        if (gap < 0.5 * expected)
            return; // an extra pulse

        place = lastPlace + std::max (1.0, std::round (gap / expected));
    }

    const int slot = count % window;
    frames[size_t (slot)] = frame;
    places[size_t (slot)] = place;
    ++count;
    lastFrame = frame;
    lastPlace = place;

    if (count == 1)
        fittedLast = frame;

    fit();
}

void ClockFollower::fit() noexcept
{
    const int n = std::min (count, window);

    if (n < 2)
        return;

    // Least squares of the frames on the places, relative to the last pulse
    // so that the sums stay small.
    double meanPlace = 0.0, meanFrame = 0.0;

    for (int k = 0; k < n; ++k)
    {
        meanPlace += places[size_t (k)] - lastPlace;
        meanFrame += frames[size_t (k)] - lastFrame;
    }

    meanPlace /= n;
    meanFrame /= n;
    double covariance = 0.0, variance = 0.0;

    for (int k = 0; k < n; ++k)
    {
        const double place = places[size_t (k)] - lastPlace - meanPlace;
        covariance += place * (frames[size_t (k)] - lastFrame - meanFrame);
        variance += place * place;
    }

    if (variance > 0.0 && covariance > 0.0)
    {
        spacing = covariance / variance;
        fittedLast = lastFrame + meanFrame - spacing * meanPlace;
    }
}

bool ClockFollower::isRunning (double frame) const noexcept
{
    if (count == 0)
        return false;

    const double limit = spacing > 0.0 ? 2.0 * spacing : 4.0 * sampleRate;
    return frame - lastFrame < limit + 1.0;
}

std::optional<double> ClockFollower::bpm() const noexcept
{
    if (count < 1 || ! (spacing > 0.0))
        return std::nullopt;

    return 60.0 * sampleRate / (spacing * ppqn);
}

std::optional<double> ClockFollower::quarterNotesAt (double frame) const noexcept
{
    if (count < 1 || ! (spacing > 0.0))
        return std::nullopt;

    return (lastPlace + (frame - fittedLast) / spacing) / ppqn;
}

} // namespace quaverline
