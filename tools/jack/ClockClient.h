#pragma once

#include "tools/jack/ClockCycle.h"
#include "tools/jack/ClockFollower.h"
#include "tools/jack/FrameTimeline.h"
#include "tools/jack/JackOptions.h"
#include "tools/jack/JackPorts.h"
#include "tools/jack/LinkTimeline.h"
#include "tools/jack/TimebaseMaster.h"

#include <jack/jack.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quaverline
{

/** quaverline-jack's JACK client: two output ports that carry the clock for
    JACK's transport, and, as master, the transport's bar, beat and tick: at
    its own tempo, or from a hardware clock on an input port (--clock-in),
    whose starts and stops start and stop the transport.

    The process callback renders with the engine alone and keeps the real-time
    rules: no allocation, lock, I/O or exception. Closing the client (or
    destroying this) takes its ports and their connections with it.
*/
class ClockClient
{
public:
    /** Opens the client, or says why it cannot be opened. */
    static std::unique_ptr<ClockClient> open (const JackOptions& options, std::string& error);

    /** Only open() can make one. */
    class Key
    {
        friend class ClockClient;
        Key() = default;
    };

    ClockClient (Key, const JackOptions& optionsToUse);

    /** Activates the client, takes the timebase as master, connects the
        ports and starts the transport as the options ask; the message of
        what failed, or empty.
    */
    std::string start();

    /** What a status line shows; from the main thread. */
    struct Status
    {
        bool rolling = false;
        double bpm = 0.0;
        int bar = 1;
        int beat = 1;
    };

    Status status() const noexcept;

    /** Starts a stopped transport, stops a rolling one. */
    void toggleTransport() noexcept;

    /** The Link session followed; nothing without --link. */
    const LinkTimeline* getLink() const noexcept { return link.get(); }

    /** The master's tempo; nothing when following. */
    TimebaseMaster* getMaster() noexcept { return master ? &*master : nullptr; }

    /** The server's reason, once it has shut the client down. */
    std::optional<std::string> shutdownReason() const;

    /** The clock's resolution: Quaverline Sync's, or the classic clock's. */
    int pulsesPerQuarterNote() const noexcept { return cycle.pulsesPerQuarterNote(); }

    ClockClient (const ClockClient&) = delete;
    ClockClient& operator= (const ClockClient&) = delete;

private:
    static int process (jack_nframes_t numFrames, void* self) noexcept;
    static void timebase (jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void* self) noexcept;
    static int sampleRateChanged (jack_nframes_t sampleRate, void* self) noexcept;
    static void latencyChanged (jack_latency_callback_mode_t mode, void* self) noexcept;
    void renderFromLink (float* leftOut, float* rightOut, jack_nframes_t numFrames) noexcept;
    void fillFromLink (jack_position_t& position, jack_nframes_t numFrames) noexcept;
    void publishToLink (jack_transport_state_t state, const jack_position_t& position) noexcept;
    void measureCycleOnLinksClock() noexcept;
    std::chrono::microseconds linkTimeOfCycleStart (jack_nframes_t framesAfter) const noexcept;
    static void serverShutdown (jack_status_t, const char* reason, void* self) noexcept;

    std::string connect();
    void followClockIn (jack_nframes_t numFrames) noexcept;
    bool followRunLine (jack_nframes_t numFrames) noexcept;
    void startFromClockIn() noexcept;
    void fillFromClockIn (jack_position_t& position, jack_nframes_t numFrames) noexcept;

    const JackOptions options;
    jack_port_t* left = nullptr;
    jack_port_t* right = nullptr;

    // The audio thread's own.
    ClockCycle cycle;

    std::optional<TimebaseMaster> master;

    // --link: the session, and how late the clock's first sample in a cycle
    // leaves the output (JACK's playback latency of clock_left).
    std::unique_ptr<LinkTimeline> link;
    std::atomic<jack_nframes_t> outputLatency { 0 };
    FrameTimeline cycleTimes; // the audio thread's own

    // --clock-in: the input and the follower (the audio thread's own), the run
    // the transport was last started for, and where the run's position counts from.
    jack_port_t* clockIn = nullptr;
    jack_port_t* runIn = nullptr;
    bool runLineHigh = false;
    std::optional<ClockFollower> follower;
    int64_t startedRun = 0;
    bool startedByClock = false;
    double runOffset = 0.0, continueFrom = 0.0;
    std::atomic<double> sampleRate { 0.0 };
    std::atomic<bool> shutDown { false };
    std::array<char, 256> shutdownText {};

    // Last, so that it closes (and stops calling back) before the rest goes.
    JackClientHandle client;
};

} // namespace quaverline
