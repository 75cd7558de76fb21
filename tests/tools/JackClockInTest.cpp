// quaverline-jack --clock-in as a user runs it, on a JACK server of the
// test's own with the dummy driver: the test's client plays a clock rendered
// by Quaverline Sync's engine into quaverline-jack's clock_in, and the
// transport quaverline-jack makes of it (recorded cycle by cycle) must start
// with the clock, keep its tempo and beat, stop when it falls silent and
// start again from the song's start.

#include "engine/SyncClockRenderer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/JackCycleRecorder.h"
#include "tests/support/JackTestServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <vector>

namespace quaverline::test
{

namespace
{
constexpr double sampleRate = 48000.0;

/** A client that plays a signal on player:out, and a run line on
    player:run, once told to.
*/
class Player
{
public:
    Player (const JackTestServer& server, std::vector<float> signalToPlay, std::vector<float> runLine = {})
        : client (server.openClient ("player"))
        , signal (std::move (signalToPlay))
        , line (std::move (runLine))
    {
        line.resize (signal.size(), 0.0f);

        if (client == nullptr)
            return;

        out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        run = jack_port_register (client, "run", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~Player()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isOpen() const { return client != nullptr && out != nullptr; }
    bool isListenedTo() const { return jack_port_connected (out) > 0; }
    void play() { playing = true; }
    bool hasPlayed() const { return played.load() >= signal.size(); }

    /** The server's frame of the signal's first sample; valid once played. */
    jack_nframes_t startFrame() const { return started.load(); }

    Player (const Player&) = delete;
    Player& operator= (const Player&) = delete;

private:
    static int process (jack_nframes_t numFrames, void* arg)
    {
        auto& self = *static_cast<Player*> (arg);
        auto* output = static_cast<float*> (jack_port_get_buffer (self.out, numFrames));
        auto* runOutput = static_cast<float*> (jack_port_get_buffer (self.run, numFrames));
        std::fill_n (output, numFrames, 0.0f);
        std::fill_n (runOutput, numFrames, 0.0f);

        if (! self.playing)
            return 0;

        auto done = self.played.load();

        if (done == 0)
            self.started = jack_last_frame_time (self.client);

        for (jack_nframes_t i = 0; i < numFrames && done < self.signal.size(); ++i, ++done)
        {
            output[i] = self.signal[done];
            runOutput[i] = self.line[done];
        }

        self.played = done;
        return 0;
    }

    jack_client_t* client;
    jack_port_t* out = nullptr;
    jack_port_t* run = nullptr;
    std::vector<float> signal, line;
    std::atomic<bool> playing { false };
    std::atomic<size_t> played { 0 };
    std::atomic<jack_nframes_t> started { 0 };
};

/** 24 PPQN square pulses at a tempo from the song's start, then silence. */
/** A clock of 24 PPQN square pulses from the song's start, its tempo going
    from one value to another, then silence; with the transport's position
    at the start of each 512-sample block.
*/
struct Clock
{
    std::vector<float> signal;
    std::vector<double> blockPositions;

    /** The position, in quarter notes, at a sample of the signal. */
    double positionAt (int64_t sample, double bpmFrom, double bpmTo) const
    {
        const auto block = size_t (sample / 512);
        const double bpm = bpmFrom + (bpmTo - bpmFrom) * double (block) / double (blockPositions.size());
        return blockPositions[block] + double (sample % 512) * bpm / (60.0 * sampleRate);
    }
};

Clock rampOf (double bpmFrom, double bpmTo, double seconds, double silence, bool inverted = false)
{
    SyncSettings settings;
    settings.shape = SyncShape::square;
    settings.levelDb = 0.0;
    settings.negativePolarity = inverted;
    SyncClockRenderer renderer;
    renderer.setSampleRate (sampleRate);
    Clock clock { std::vector<float> (size_t ((seconds + silence) * sampleRate), 0.0f), {} };
    const auto blocks = size_t (seconds * sampleRate) / 512;
    double position = 0.0;

    for (size_t block = 0; block < blocks; ++block)
    {
        const double bpm = bpmFrom + (bpmTo - bpmFrom) * double (block) / double (blocks);
        SyncTransport host;
        host.transport = { true, bpm, position };
        renderer.render (clock.signal.data() + block * 512, nullptr, 512, host, settings);
        clock.blockPositions.push_back (position);
        position += 512.0 * bpm / (60.0 * sampleRate);
    }

    return clock;
}

std::vector<float> clockOf (double bpm, double seconds, double silence)
{
    return rampOf (bpm, bpm, seconds, silence).signal;
}

/** The transport's position in quarter notes (4/4), from its bar, beat and tick. */
double quarterNotesOf (const jack_position_t& position)
{
    return (position.bar - 1) * 4.0 + (position.beat - 1) + position.tick_double / position.ticks_per_beat;
}

/** What JACK's transport did, cycle by cycle, while a clock (and a run line,
    if given) played into quaverline-jack --clock-in player:out --ppqn 24 on
    a server of the test's own; start is the server's frame of the clock's
    first sample, -1 when something did not come up.
*/
struct FollowedClock
{
    std::vector<RecordedCycle> cycles;
    int64_t start = -1;
};

FollowedClock followClock (const std::string& test, const std::vector<float>& signal, std::vector<float> runLine = {})
{
    const JackTestServer server (test);
    JackCycleRecorder recorder (server, 1, signal.size() + size_t (2 * sampleRate));
    const bool hasRunLine = ! runLine.empty();
    Player player (server, signal, std::move (runLine));

    if (! recorder.isOpen() || ! player.isOpen())
    {
        ADD_FAILURE() << "no JACK server: see " << JackTestServer::logPath ("jackd");
        return {};
    }

    std::vector<std::string> command { QUAVERLINE_JACK_PATH, "--name", "follower", "--clock-in",
                                       "player:out",         "--ppqn", "24" };

    if (hasRunLine)
        command.insert (command.end(), { "--run-in", "player:run" });

    const ChildProcess follower (command, JackTestServer::logPath ("quaverline-jack-" + test));

    if (! waitFor ([&] { return player.isListenedTo(); }))
    {
        ADD_FAILURE() << "quaverline-jack did not connect: see " << JackTestServer::logPath ("quaverline-jack-" + test);
        return {};
    }

    recorder.startRecording();
    player.play();

    if (! waitFor ([&] { return player.hasPlayed(); }))
    {
        ADD_FAILURE() << "the clock did not play to its end";
        return {};
    }

    auto cycles = recorder.finish();
    return { std::move (cycles), int64_t (player.startFrame()) };
}
} // namespace

TEST (JackClockIn, TheTransportFollowsAHardwareClockAndItsStopsAndStarts)
{
    // 6 s at 120 bpm, 1 s of silence, 4 s at 90 bpm.
    auto signal = clockOf (120.0, 6.0, 1.0);
    const auto second = clockOf (90.0, 4.0, 0.5);
    const auto secondStart = signal.size();
    signal.insert (signal.end(), second.begin(), second.end());
    const auto followed = followClock ("clock-in", signal);
    ASSERT_GE (followed.start, 0);
    const auto& cycles = followed.cycles;
    const auto start = followed.start;

    struct Run
    {
        int64_t clockStart;
        double bpm;
        int64_t firstRolling = -1;
        int64_t stopped = -1;
        double worstTempo = 0.0, worstPositionMs = 0.0;
    };

    Run runs[] { { start, 120.0 }, { start + int64_t (secondStart), 90.0 } };

    for (auto& run : runs)
    {
        const int64_t beat = int64_t (60.0 * sampleRate / run.bpm);
        const int64_t end = &run == &runs[0] ? runs[1].clockStart : INT64_MAX;

        for (const auto& cycle : cycles)
        {
            const auto frame = int64_t (cycle.frameTime);

            if (frame < run.clockStart || frame >= end)
                continue;

            if (cycle.state == JackTransportRolling && run.firstRolling < 0)
                run.firstRolling = frame;

            if (cycle.state == JackTransportStopped && run.firstRolling >= 0 && run.stopped < 0)
                run.stopped = frame;

            // From four beats on: the tempo, and the position against the clock's own.
            if (cycle.state == JackTransportRolling && run.stopped < 0 && frame >= run.clockStart + 4 * beat)
            {
                const double truth = double (frame - run.clockStart) / double (beat);
                run.worstTempo = std::max (run.worstTempo, std::abs (cycle.position.beats_per_minute - run.bpm));
                run.worstPositionMs = std::max (run.worstPositionMs,
                                                std::abs (quarterNotesOf (cycle.position) - truth) * 60000.0 / run.bpm);
            }
        }

        SCOPED_TRACE (run.bpm);
        ASSERT_GE (run.firstRolling, 0) << "the transport did not start";
        EXPECT_LE (run.firstRolling - run.clockStart, beat);
        EXPECT_LE (run.worstTempo, 0.01);
        EXPECT_LE (run.worstPositionMs, 0.1);
    }

    // Silent after 6 s: stopped within two spacings (and a cycle or two).
    ASSERT_GE (runs[0].stopped, 0) << "the transport did not stop";
    EXPECT_LE (runs[0].stopped - (start + int64_t (6.0 * sampleRate)), 2000 + 2 * 1024);
}

TEST (JackClockIn, ARunLineStartsAndStopsTheTransport)
{
    // The clock runs throughout; the run line is high from 1 s to 4 s and
    // from 5 s to 8 s.
    const auto signal = clockOf (120.0, 9.0, 0.0);
    std::vector<float> line (signal.size(), 0.0f);
    std::fill (line.begin() + 48000, line.begin() + 4 * 48000, 0.9f);
    std::fill (line.begin() + 5 * 48000, line.begin() + 8 * 48000, 0.9f);
    const auto followed = followClock ("run-in", signal, line);
    ASSERT_GE (followed.start, 0);
    const auto& cycles = followed.cycles;
    const auto start = followed.start;

    // Where the transport started and stopped, in frames of the clock, and
    // where its position says the run's first pulse was, a beat after each start.
    std::vector<int64_t> starts, stops;
    std::vector<double> firstPulses;
    bool wasRolling = false;

    for (const auto& cycle : cycles)
    {
        const auto frame = int64_t (cycle.frameTime) - start;
        const bool rolling = cycle.state == JackTransportRolling;

        if (frame >= 0 && rolling && ! wasRolling)
            starts.push_back (frame);

        if (frame >= 0 && wasRolling && cycle.state == JackTransportStopped)
            stops.push_back (frame);

        if (rolling && ! starts.empty() && firstPulses.size() < starts.size() && frame >= starts.back() + 24000)
            firstPulses.push_back (double (frame) - quarterNotesOf (cycle.position) * 24000.0);

        wasRolling = rolling || (wasRolling && cycle.state != JackTransportStopped);
    }

    ASSERT_EQ (starts.size(), 2u);
    ASSERT_GE (stops.size(), 1u);
    ASSERT_EQ (firstPulses.size(), 2u);
    // Each run from the song's start at the first pulse after the line rises
    // (the pulses come every 1000 frames; a pulse in the cycle the line rises
    // in may be the first or not); each stop as the line falls.
    const double rises[] { 48000.0, 5 * 48000.0 };

    for (size_t run = 0; run < 2; ++run)
    {
        EXPECT_GE (firstPulses[run], rises[run] - 2.0);
        EXPECT_LE (firstPulses[run], rises[run] + 1002.0);
        EXPECT_NEAR (std::remainder (firstPulses[run], 1000.0), 0.0, 2.0);
        EXPECT_LE (double (starts[run]) - firstPulses[run], 3 * 1024.0);
    }

    EXPECT_NEAR (double (stops[0]), 4 * 48000.0, 2100.0);
}

TEST (JackClockIn, FollowsClocksInvertedMissingAPulseJitteredAndRamping)
{
    struct Case
    {
        const char* name;
        Clock clock;
        double bpmFrom, bpmTo;
        double tempoTolerance; // bpm, from four beats on (none for the ramp)
        double positionToleranceMs;
    };

    auto missing = rampOf (120.0, 120.0, 6.0, 0.5);
    std::fill (missing.signal.begin() + 99990, missing.signal.begin() + 100300, 0.0f); // pulse 100

    // Every pulse moved by up to half a millisecond either way.
    auto jittered = rampOf (120.0, 120.0, 6.0, 0.5);
    std::fill (jittered.signal.begin(), jittered.signal.end(), 0.0f);
    std::mt19937 random (2026);
    std::uniform_int_distribution<int> shift (-24, 24);

    for (int64_t tick = 0; tick * 1000 + 1300 < 6 * 48000; ++tick)
    {
        const auto at = tick * 1000 + 24 + shift (random);
        std::fill (jittered.signal.begin() + at, jittered.signal.begin() + at + 240, 1.0f);
    }

    Case cases[] {
        { "inverted", rampOf (120.0, 120.0, 6.0, 0.5, true), 120.0, 120.0, 0.01, 0.1 },
        { "a missing pulse", missing, 120.0, 120.0, 0.1, 0.1 },
        { "jitter of 0.5 ms", jittered, 120.0, 120.0, 0.1, 1.0 }, // the pulses themselves 0.5 ms off
        { "a ramp from 120 to 140 bpm over 8 bars", rampOf (120.0, 140.0, 15.0, 0.5), 120.0, 140.0, 0.0, 2.0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto followed = followClock ("clock-in-cases", c.clock.signal);
        ASSERT_GE (followed.start, 0);
        const auto& cycles = followed.cycles;
        const auto start = followed.start;
        const auto length = int64_t (c.clock.blockPositions.size() * 512);
        int64_t firstRolling = -1;
        double worstTempo = 0.0, worstPositionMs = 0.0;

        for (const auto& cycle : cycles)
        {
            const auto sample = int64_t (cycle.frameTime) - start;

            if (sample < 0 || sample >= length || cycle.state != JackTransportRolling)
                continue;

            if (firstRolling < 0)
                firstRolling = sample;

            const double truth = c.clock.positionAt (sample, c.bpmFrom, c.bpmTo);

            if (truth < 4.0)
                continue;

            const double bpm = c.bpmFrom + (c.bpmTo - c.bpmFrom) * double (sample) / double (length);
            worstTempo = std::max (worstTempo, std::abs (cycle.position.beats_per_minute - bpm));
            worstPositionMs =
                std::max (worstPositionMs, std::abs (quarterNotesOf (cycle.position) - truth) * 60000.0 / bpm);
        }

        ASSERT_GE (firstRolling, 0) << "the transport did not start";
        EXPECT_LE (firstRolling, int64_t (60.0 * sampleRate / c.bpmFrom));
        EXPECT_LE (worstPositionMs, c.positionToleranceMs);

        if (c.tempoTolerance > 0.0)
        {
            EXPECT_LE (worstTempo, c.tempoTolerance);
        }

        RecordProperty (c.name,
                        std::to_string (firstRolling) + " frames to roll, tempo within " + std::to_string (worstTempo) +
                            " bpm, position within " + std::to_string (worstPositionMs) + " ms");
    }
}

} // namespace quaverline::test
