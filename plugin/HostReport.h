#pragma once

#include "engine/SyncSettings.h"
#include "engine/TransportFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

namespace quaverline
{

using HostInfo = juce::Optional<juce::AudioPlayHead::PositionInfo>;

/** The play head's answer for this block; nothing without a play head. */
HostInfo askPlayHead (const juce::AudioPlayHead* playHead);

/** The transport a block is rendered with, for both plug-ins. Hosts that
    report positions only now and then (LV2's, some without the beat) have
    the follower carry the clock between their reports; everywhere else a
    block without a position is stopped, and a missing tempo or position
    reads as 0.
*/
TransportState transportFor (const HostInfo& info,
                             bool reportsNowAndThen,
                             TransportFollower& follower,
                             int numSamples,
                             double sampleRate);

/** What the host says of the bar, for Quaverline Sync. */
struct HostBar
{
    std::optional<double> startPosition;
    std::optional<int64_t> count; // the bar's number, from the song's start
    int numerator = 0;            // 0: no time signature
    int denominator = 0;
};

HostBar hostBarOf (const HostInfo& info);

/** Quaverline Sync's transport for a block: transportFor's, with the bar. */
SyncTransport syncTransportFor (const HostInfo& info,
                                bool reportsNowAndThen,
                                TransportFollower& follower,
                                int numSamples,
                                double sampleRate);

} // namespace quaverline
