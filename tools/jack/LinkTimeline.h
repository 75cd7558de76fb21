#pragma once

#include "engine/SyncSettings.h"
#include "tools/common/ClockOptions.h"

#include <chrono>
#include <cstddef>
#include <memory>

namespace ableton
{
class Link;
}

namespace quaverline
{

/** A Link session's timeline as quaverline-jack's transport: its tempo, its
    beat and phase with the bar as the quantum, and its start and stop. Link's beats are the meter's; the clock counts
   quarter notes.

    transportAt() is for the audio thread and uses Link's audio-thread
    session state only; the rest is the main thread's.
*/
class LinkTimeline
{
public:
    /** quantum: the bar in the meter's beats (its numerator, unless a bar
        set by hand says otherwise).
    */
    LinkTimeline (double beatsPerMinute, Meter meterToUse, double quantumToUse);
    ~LinkTimeline();

    /** Joins the session, with start and stop shared. */
    void enable();

    /** Starts the session playing now (--play). */
    void startPlaying();

    /** Link's clock now. */
    std::chrono::microseconds now() const noexcept;

    /** The transport for a block whose first sample leaves the output at a
        time on Link's clock.
    */
    SyncTransport transportAt (std::chrono::microseconds time) const noexcept;

    /** Makes the session's timeline ours at a time on Link's clock: our
        tempo and beat (the meter's), and our start and stop. For the audio
        thread: Link's audio-thread session state only.
    */
    void publish (std::chrono::microseconds time, double beats, double beatsPerMinute, bool playing) noexcept;

    struct Status
    {
        std::size_t peers = 0;
        double bpm = 0.0;
        double phase = 0.0; // in beats, within the bar
        bool playing = false;
    };

    Status status() const;

    LinkTimeline (const LinkTimeline&) = delete;
    LinkTimeline& operator= (const LinkTimeline&) = delete;

private:
    const Meter meter;
    const double quantum;
    std::unique_ptr<ableton::Link> link;
};

} // namespace quaverline
