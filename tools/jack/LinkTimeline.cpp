/*
 * Wraps a Link session so the clock can read and write its timeline, converting between Link's
 * beats (the meter's beat unit) and quarter notes. The Link instance is owned here and joined by
 * enable() with start and stop shared. transportAt() and publish() capture and commit only the
 * audio-thread session state; startPlaying() and status() use the app session state from the main
 * thread. publish() writes back only the fields that differ from the session, and commits nothing
 * when none do.
 */
#include "tools/jack/LinkTimeline.h"

#include <ableton/Link.hpp>

#include <cmath>

namespace quaverline
{

LinkTimeline::LinkTimeline (double beatsPerMinute, Meter meterToUse, double quantumToUse)
    : meter (meterToUse)
    , quantum (quantumToUse > 0.0 && std::isfinite (quantumToUse) ? quantumToUse : double (meterToUse.numerator))
    , link (std::make_unique<ableton::Link> (beatsPerMinute))
{
}

LinkTimeline::~LinkTimeline()
{
    // Leaves the session before the unique_ptr destroys the Link object.
    link->enable (false);
}

void LinkTimeline::enable()
{
    link->enableStartStopSync (true);
    link->enable (true);
}

void LinkTimeline::startPlaying()
{
    auto session = link->captureAppSessionState();
    session.setIsPlaying (true, now());
    link->commitAppSessionState (session);
}

std::chrono::microseconds LinkTimeline::now() const noexcept
{
    return link->clock().micros();
}

SyncTransport LinkTimeline::transportAt (std::chrono::microseconds time) const noexcept
{
    const auto session = link->captureAudioSessionState();
    // Link beats become quarter notes: in 6/8 this is 0.5, so 120 Link bpm reads as 60
    // quarter-note bpm and beat 3 as quarter 1.5.
    const double quarterNotesPerBeat = 4.0 / meter.denominator;
    const double beat = session.beatAtTime (time, quantum);
    const double phase = session.phaseAtTime (time, quantum);

    SyncTransport transport;
    transport.transport = { session.isPlaying(), session.tempo() * quarterNotesPerBeat, beat * quarterNotesPerBeat };
    // beat minus phase is the beat where the current bar began.
    transport.hasBarStart = std::isfinite (beat - phase);
    transport.barStartPosition = (beat - phase) * quarterNotesPerBeat;
    transport.numerator = meter.numerator;
    transport.denominator = meter.denominator;
    return transport;
}

void LinkTimeline::publish (std::chrono::microseconds time, double beats, double beatsPerMinute, bool playing) noexcept
{
    // The negated comparison also turns away a NaN tempo.
    if (! std::isfinite (beats) || ! (beatsPerMinute > 0.0))
        return;

    auto session = link->captureAudioSessionState();
    bool changed = false;

    if (std::abs (session.tempo() - beatsPerMinute) > 1.0e-6)
    {
        session.setTempo (beatsPerMinute, time);
        changed = true;
    }

    // The beat is forced only where it has drifted by more than a tenth of a
    // millisecond: the session's timeline moves on by itself between.
    if (std::abs (session.beatAtTime (time, quantum) - beats) > 1.0e-4 * beatsPerMinute / 60.0)
    {
        // At 120 bpm the tolerance is 0.0002 beats.
        session.forceBeatAtTime (beats, time, quantum);
        changed = true;
    }

    if (session.isPlaying() != playing)
    {
        session.setIsPlaying (playing, time);
        changed = true;
    }

    if (changed)
        link->commitAudioSessionState (session);
}

LinkTimeline::Status LinkTimeline::status() const
{
    const auto session = link->captureAppSessionState();
    Status status;
    status.peers = link->numPeers();
    status.bpm = session.tempo();
    // Phase in beats within the quantum, counted from 0.
    status.phase = session.phaseAtTime (now(), quantum);
    status.playing = session.isPlaying();
    return status;
}

} // namespace quaverline
