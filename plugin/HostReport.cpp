/*
 * Turns the play head's answer for a block into the transport and bar data the renderers take.
 * askPlayHead fetches the answer. transportFor either reads that answer directly or, for hosts
 * that report only now and then, passes a HostPosition built by hostPositionOf to the follower.
 * hostBarOf picks out the bar start, bar number and time signature, and syncTransportFor joins
 * both results into one SyncTransport.
 */
#include "plugin/HostReport.h"

namespace quaverline
{

HostInfo askPlayHead (const juce::AudioPlayHead* playHead)
{
    // Without a play head the Optional stays empty, and every later step sees no answer for the
    // block.
    return playHead != nullptr ? playHead->getPosition() : HostInfo();
}

namespace
{
std::optional<HostPosition> hostPositionOf (const HostInfo& info)
{
    if (! info.hasValue())
        return std::nullopt;

    HostPosition position;
    // Recording counts as playing, so a host that reports only recording still runs the clock.
    position.isPlaying = info->getIsPlaying() || info->getIsRecording();

    // Each field is set only when the host supplied it; the rest keep HostPosition's own defaults.
    if (const auto bpm = info->getBpm())
        position.bpm = *bpm;

    if (const auto ppq = info->getPpqPosition())
        position.ppqPosition = *ppq;

    if (const auto samples = info->getTimeInSamples())
        position.timeInSamples = *samples;

    return position;
}

} // namespace

TransportState transportFor (const HostInfo& info,
                             bool reportsNowAndThen,
                             TransportFollower& follower,
                             int numSamples,
                             double sampleRate)
{
    if (reportsNowAndThen)
        return follower.follow (hostPositionOf (info), numSamples, sampleRate);

    // Read straight from the answer: this runs in every block of every host.
    if (! info.hasValue())
        return {};

    return { info->getIsPlaying() || info->getIsRecording(),
             info->getBpm().orFallback (0.0),
             info->getPpqPosition().orFallback (0.0) };
}

HostBar hostBarOf (const HostInfo& info)
{
    HostBar bar;

    if (! info.hasValue())
        return bar;

    if (const auto start = info->getPpqPositionOfLastBarStart())
        bar.startPosition = *start;

    if (const auto count = info->getBarCount())
        bar.count = *count;

    if (const auto timeSignature = info->getTimeSignature())
    {
        bar.numerator = timeSignature->numerator;
        bar.denominator = timeSignature->denominator;
    }

    return bar;
}

SyncTransport syncTransportFor (const HostInfo& info,
                                bool reportsNowAndThen,
                                TransportFollower& follower,
                                int numSamples,
                                double sampleRate)
{
    const auto bar = hostBarOf (info);
    SyncTransport host;
    host.transport = transportFor (info, reportsNowAndThen, follower, numSamples, sampleRate);
    // A missing start reads as 0, so only hasBarStart tells a real bar start at 0 apart from none.
    host.hasBarStart = bar.startPosition.has_value();
    host.barStartPosition = bar.startPosition.value_or (0.0);
    host.numerator = bar.numerator;
    host.denominator = bar.denominator;
    host.hasBarCount = bar.count.has_value();
    host.barCount = bar.count.value_or (0);
    return host;
}

} // namespace quaverline
