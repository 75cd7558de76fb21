/*
 * Runs quaverline-jack's JACK client. open() registers the clock outputs, any clock and run
 * inputs, an optional Link timeline and the callbacks; start() then activates the client, takes
 * the timebase and connects the ports. Each process cycle first follows the clock input and
 * measures the cycle on Link's clock. It then either renders from Link's session, or reads JACK's
 * transport, publishes it to Link and renders it through ClockCycle. The timebase callback fills
 * the next cycle's bar, beat and tick, and sample rate, latency and shutdown state cross threads
 * as atomics.
 */
#include "tools/jack/ClockClient.h"

#include "engine/MusicalTime.h"
#include "engine/TimeSignature.h"

#include <cmath>
#include <cstring>

namespace quaverline
{

namespace
{
/** Link's quantum, in the meter's beats: the bar Quaverline Sync's options
    set by hand, or the meter's.
*/
double linkQuantum (const JackOptions& options)
{
    // No sync options, or a sync bar below 1, falls back to the meter's numerator.
    const int handBar = options.sync ? int ((*options.sync)[syncParameters::bar]) : 0;

    if (handBar < 1)
        return options.meter.numerator;

    // Quarter notes become the meter's beats: a bar of 3 quarter notes in an eighth-note meter is
    // 3 × 8 / 4 = 6 beats.
    return timeSignature::quarterNotesPerBar (handBar) * options.meter.denominator / 4.0;
}
} // namespace

// cycle is built from the member options, which is declared, and so initialised, before it.
ClockClient::ClockClient (Key, const JackOptions& optionsToUse)
    : options (optionsToUse)
    , cycle (options)
{
    // With --link, the master's bar, beat and tempo are the session's.
    if (options.master && ! options.link)
        master.emplace (options.meter, options.bpm);
}

std::unique_ptr<ClockClient> ClockClient::open (const JackOptions& options, std::string& error)
{
    // Key() can be made here only because ClockClient is Key's friend.
    auto self = std::make_unique<ClockClient> (Key(), options);
    self->client = openJackClient (options.clientName, error);

    // On any failure below, returning nullptr destroys self, whose client handle closes the client
    // with whatever ports it has.
    if (self->client == nullptr)
        return nullptr;

    auto* jack = self->client.get();
    self->left = jack_port_register (jack, "clock_left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    self->right = jack_port_register (jack, "clock_right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);

    if (self->left == nullptr || self->right == nullptr)
    {
        error = "the JACK server refused the ports clock_left and clock_right";
        return nullptr;
    }

    if (! options.clockIn.empty())
    {
        // run_in is registered only alongside clock_in; a run line without a clock input is not
        // used.
        self->clockIn = jack_port_register (jack, "clock_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        if (! options.runIn.empty())
            self->runIn = jack_port_register (jack, "run_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

        if (self->clockIn == nullptr || (! options.runIn.empty() && self->runIn == nullptr))
        {
            error = "the JACK server refused the ports clock_in and run_in";
            return nullptr;
        }

        self->follower.emplace (options.clockInPpqn, double (jack_get_sample_rate (jack)));
    }

    if (options.link || options.linkPublish)
    {
        // The latency callback is set only here, because only the Link paths read outputLatency.
        self->link = std::make_unique<LinkTimeline> (options.bpm, options.meter, linkQuantum (options));
        jack_set_latency_callback (jack, latencyChanged, self.get());
    }

    // Every callback is set before start() activates the client, and the rate is read now, so the
    // first process cycle already has it.
    self->sampleRate = double (jack_get_sample_rate (jack));
    jack_set_process_callback (jack, process, self.get());
    jack_set_sample_rate_callback (jack, sampleRateChanged, self.get());
    jack_on_info_shutdown (jack, serverShutdown, self.get());
    return self;
}

std::string ClockClient::start()
{
    auto* jack = client.get();

    if (jack_activate (jack) != 0)
        return "the JACK server did not activate the client";

    if (link)
        link->enable();

    // Following Link, --play starts the session (which, alone, is ours).
    if (link && options.link && options.play)
        link->startPlaying();

    // Conditional 0 takes the timebase even when another client holds it.
    if ((master || follower || (link && options.master)) && jack_set_timebase_callback (jack, 0, timebase, this) != 0)
        return "the JACK server did not make this client the timebase master";

    if (auto error = connect(); ! error.empty())
        return error;

    // With --link, playing goes through the session above instead of JACK's transport.
    if (options.play && ! options.link)
        jack_transport_start (jack);

    return {};
}

std::string ClockClient::connect()
{
    jack_port_t* outputs[] { left, right };

    // The i-th connection goes to the i-th output: the first to clock_left, the second to
    // clock_right.
    for (size_t index = 0; index < options.connections.size(); ++index)
        if (auto error = connectToAudioPort (client.get(), outputs[index], options.connections[index]); ! error.empty())
            return error;

    if (clockIn != nullptr)
        if (auto error = connectToAudioPort (client.get(), clockIn, options.clockIn); ! error.empty())
            return error;

    return runIn != nullptr ? connectToAudioPort (client.get(), runIn, options.runIn) : std::string();
}

int ClockClient::process (jack_nframes_t numFrames, void* arg) noexcept
{
    auto& self = *static_cast<ClockClient*> (arg);
    auto* left = static_cast<float*> (jack_port_get_buffer (self.left, numFrames));
    auto* right = static_cast<float*> (jack_port_get_buffer (self.right, numFrames));

    if (left == nullptr || right == nullptr)
        return 0;

    // The follower runs first, so this cycle's pulses can start or stop the transport before
    // anything is read; the Link measurement comes before any use of Link's time.
    if (self.follower)
        self.followClockIn (numFrames);

    if (self.link)
        self.measureCycleOnLinksClock();

    // Following Link, JACK's transport is not read at all; the clock comes from the session.
    if (self.link && self.options.link)
    {
        self.renderFromLink (left, right, numFrames);
        return 0;
    }

    jack_position_t position {};
    const auto state = jack_transport_query (self.client.get(), &position);

    // JACK's transport is the source here, and Link only hears it.
    if (self.link)
        self.publishToLink (state, position);

    self.cycle.render (left, right, state, position, numFrames, self.sampleRate.load (std::memory_order_relaxed));
    return 0;
}

void ClockClient::timebase (jack_transport_state_t,
                            jack_nframes_t numFrames,
                            jack_position_t* position,
                            int,
                            void* arg) noexcept
{
    auto& self = *static_cast<ClockClient*> (arg);

    if (position == nullptr)
        return;

    // The first source present fills the position: the own master, then the clock follower, then a
    // followed Link session.
    if (self.master)
        self.master->fill (*position, self.sampleRate.load (std::memory_order_relaxed));
    else if (self.follower)
        self.fillFromClockIn (*position, numFrames);
    else if (self.link && self.options.link)
        self.fillFromLink (*position, numFrames);
}

void ClockClient::publishToLink (jack_transport_state_t state, const jack_position_t& position) noexcept
{
    // The transport's beat at this cycle's start, heard its playback latency later.
    if ((validBits (position) & JackPositionBBT) == 0 || ! (position.ticks_per_beat > 0.0))
        return;

    // Bar 3, beat 2, tick 960 of 1920 in a 4-beat bar gives (3 - 1) × 4 + (2 - 1) + 0.5 = 9.5
    // beats.
    const double beats = (position.bar - 1) * double (position.beats_per_bar) + (position.beat - 1) +
                         position.tick_double / position.ticks_per_beat;
    link->publish (linkTimeOfCycleStart (outputLatency.load (std::memory_order_relaxed)),
                   beats,
                   position.beats_per_minute,
                   state == JackTransportRolling);
}

void ClockClient::fillFromLink (jack_position_t& position, jack_nframes_t numFrames) noexcept
{
    // The position is the next cycle's: where Link's timeline is then.
    const auto transport = link->transportAt (linkTimeOfCycleStart (numFrames));
    // In 6/8 this is 2, so 3 quarter notes become 6 beats and 120 quarter notes a minute become
    // 240 eighths.
    const double beatsPerQuarterNote = options.meter.denominator / 4.0;
    fillBarBeatTick (position,
                     options.meter,
                     transport.transport.ppqPosition * beatsPerQuarterNote,
                     transport.transport.bpm * beatsPerQuarterNote);
}

void ClockClient::measureCycleOnLinksClock() noexcept
{
    // The cycle started (on JACK's clock) some time before now.
    auto* jack = client.get();
    const auto linkNow = double (link->now().count());
    const auto jackNow = int64_t (jack_get_time());
    const auto frame = jack_last_frame_time (jack);
    const auto cycleStart = int64_t (jack_frames_to_time (jack, frame));
    // JACK's clock counts microseconds: if 500 have passed since the cycle began, its start is put
    // 500 before Link's now.
    cycleTimes.measure (frame, linkNow - double (jackNow - cycleStart), sampleRate.load (std::memory_order_relaxed));
}

std::chrono::microseconds ClockClient::linkTimeOfCycleStart (jack_nframes_t framesAfter) const noexcept
{
    // cycleTimes gives the time that many frames after the measured cycle start, rounded to whole
    // microseconds.
    return std::chrono::microseconds (std::llround (cycleTimes.microsAfter (double (framesAfter))));
}

void ClockClient::renderFromLink (float* leftOut, float* rightOut, jack_nframes_t numFrames) noexcept
{
    // This cycle's first sample leaves the output its playback latency after
    // the cycle's start.
    const auto transport = link->transportAt (linkTimeOfCycleStart (outputLatency.load (std::memory_order_relaxed)));
    cycle.renderTransport (leftOut, rightOut, transport, numFrames, sampleRate.load (std::memory_order_relaxed));

    // As master, JACK's transport starts and stops with the session.
    if (options.master)
    {
        auto* jack = client.get();
        // Any state but stopped, starting included, counts as rolling, so a start in progress is
        // not asked for again.
        const bool rolling = jack_transport_query (jack, nullptr) != JackTransportStopped;

        // The transport is only touched when it differs from the session, not on every cycle.
        if (transport.transport.isRunning && ! rolling)
            jack_transport_start (jack);
        else if (! transport.transport.isRunning && rolling)
            jack_transport_stop (jack);
    }
}

void ClockClient::latencyChanged (jack_latency_callback_mode_t mode, void* arg) noexcept
{
    auto& self = *static_cast<ClockClient*> (arg);

    // Capture latency does not matter to an output clock.
    if (mode != JackPlaybackLatency)
        return;

    jack_latency_range_t range {};
    jack_port_get_latency_range (self.left, JackPlaybackLatency, &range);
    // The range's maximum is the latest the first sample leaves; only clock_left is measured, as
    // both ports render together.
    self.outputLatency.store (range.max, std::memory_order_relaxed);
}

void ClockClient::followClockIn (jack_nframes_t numFrames) noexcept
{
    auto* jack = client.get();
    const auto* input = static_cast<const float*> (jack_port_get_buffer (clockIn, numFrames));
    // Pulses are placed on JACK's absolute frame count, so timing holds across cycles.
    const auto first = int64_t (jack_last_frame_time (jack));

    if (input != nullptr)
        follower->process (input, int (numFrames), first);

    // A clock that starts starts the transport (from the song's start, or
    // where it stopped); one that falls silent stops it. With a run line,
    // the line does, from the first pulse after it rises.
    const bool clockRuns = follower->isRunning (double (first + numFrames)) && follower->bpm().has_value();
    const bool runs = runIn != nullptr ? followRunLine (numFrames) : clockRuns;
    const bool rolling = jack_transport_query (jack, nullptr) != JackTransportStopped;

    // Comparing run counts starts the transport at most once per run, so a run the user stopped is
    // not restarted.
    if (runs && clockRuns && follower->runs() != startedRun && ! rolling)
    {
        startedRun = follower->runs();
        startFromClockIn();
    }
    else if (! runs && rolling && startedByClock)
    {
        // The next run continues one pulse (1/ppqn quarter note) past the last pulse heard: with
        // 24 ppqn and a last pulse at 8, from 8 + 1/24.
        continueFrom = runOffset + follower->lastPulsePosition() + 1.0 / options.clockInPpqn;
        jack_transport_stop (jack);
        // Only a transport the clock started is stopped; one started by hand keeps rolling.
        startedByClock = false;
    }
}

bool ClockClient::followRunLine (jack_nframes_t numFrames) noexcept
{
    const auto* line = static_cast<const float*> (jack_port_get_buffer (runIn, numFrames));

    // High above 0.3 and low below 0.15, either polarity; a rise starts a run
    // at the clock's next pulse.
    for (jack_nframes_t i = 0; line != nullptr && i < numFrames; ++i)
    {
        // Between the thresholds the line keeps its state: 0.2 stays high after a rise and low
        // after a fall.
        const float level = std::abs (line[i]);

        if (! runLineHigh && level > 0.3f)
        {
            runLineHigh = true;
            // The follower's next edge then begins a new run, keeping the tempo it had.
            follower->restartAtNextPulse();
        }
        else if (runLineHigh && level < 0.15f)
        {
            runLineHigh = false;
        }
    }

    return runLineHigh;
}

void ClockClient::startFromClockIn() noexcept
{
    auto* jack = client.get();
    runOffset = options.continueAfterStop ? continueFrom : 0.0;

    // Without --continue the run starts at the song's start; with it, the transport stays put and
    // the position counts from runOffset.
    if (! options.continueAfterStop)
        jack_transport_locate (jack, 0);

    jack_transport_start (jack);
    startedByClock = true;
}

void ClockClient::fillFromClockIn (jack_position_t& position, jack_nframes_t numFrames) noexcept
{
    // The position is the next cycle's, which starts numFrames after this one.
    const double frame = double (jack_last_frame_time (client.get())) + double (numFrames);
    // Before the follower has a tempo, the position stays at runOffset.
    const double quarterNotes = runOffset + follower->quarterNotesAt (frame).value_or (0.0);
    const double beatsPerQuarterNote = options.meter.denominator / 4.0;
    fillBarBeatTick (position,
                     options.meter,
                     quarterNotes * beatsPerQuarterNote,
                     follower->bpm().value_or (options.bpm) * beatsPerQuarterNote);
}

int ClockClient::sampleRateChanged (jack_nframes_t rate, void* arg) noexcept
{
    // Readers load it relaxed; nothing else depends on its order.
    static_cast<ClockClient*> (arg)->sampleRate = double (rate);
    return 0;
}

void ClockClient::serverShutdown (jack_status_t, const char* reason, void* arg) noexcept
{
    auto& self = *static_cast<ClockClient*> (arg);

    if (reason != nullptr)
        std::strncpy (self.shutdownText.data(), reason, self.shutdownText.size() - 1);

    // The release pairs with shutdownReason's acquire, so the text is complete before the flag is
    // seen.
    self.shutDown.store (true, std::memory_order_release);
}

std::optional<std::string> ClockClient::shutdownReason() const
{
    if (! shutDown.load (std::memory_order_acquire))
        return std::nullopt;

    return std::string (shutdownText.data());
}

void ClockClient::toggleTransport() noexcept
{
    // A starting transport is not stopped, so toggling it stops it.
    if (jack_transport_query (client.get(), nullptr) == JackTransportStopped)
        jack_transport_start (client.get());
    else
        jack_transport_stop (client.get());
}

ClockClient::Status ClockClient::status() const noexcept
{
    jack_position_t position {};
    Status status;
    status.rolling = jack_transport_query (client.get(), &position) == JackTransportRolling;

    if ((validBits (position) & JackPositionBBT) != 0)
    {
        status.bpm = position.beats_per_minute;
        status.bar = position.bar;
        status.beat = position.beat;
        return status;
    }

    // Only a frame: quarter notes at --tempo, in the bar the clock counts.
    const auto& syncSettings = cycle.getSyncSettings();
    // A negative bar index means the host's bar, counted here as 4 quarter notes.
    const bool hostBar = syncSettings && syncSettings->barIndex < 0;
    const double barLength = hostBar ? 4.0 : timeSignature::quarterNotesPerBar (options.timeSignatureIndex);
    // A missing frame rate is read as 48000.
    const double rate = position.frame_rate > 0 ? double (position.frame_rate) : 48000.0;
    const double quarterNotes = musicalTime::quarterNotesIn (double (position.frame), options.bpm, rate);
    // 9.5 quarter notes in a 4-quarter-note bar: bars = 2, so bar 3, beat int(1.5) + 1 = 2.
    const double bars = std::floor (quarterNotes / barLength);
    status.bpm = options.bpm;
    status.bar = int (bars) + 1;
    status.beat = int (quarterNotes - bars * barLength) + 1;
    return status;
}

} // namespace quaverline
