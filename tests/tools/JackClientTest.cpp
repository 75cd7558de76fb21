// quaverline-jack as a user runs it, on a JACK server of the test's own with
// the dummy driver. The test's client records every cycle with the transport
// of that cycle (and drives it as a DAW would, or leaves that to
// quaverline-jack); what quaverline-jack wrote must be, sample for sample,
// what the engine renders for those cycles, and its pulses must fall where
// the tempo puts them.

#include "tests/support/ChildProcess.h"
#include "tests/support/JackCycleRecorder.h"
#include "tests/support/JackTestServer.h"
#include "tests/support/RunCommand.h"
#include "tools/jack/ClockCycle.h"
#include "tools/jack/JackOptions.h"
#include "tools/pulses/ClockSignalAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace quaverline::test
{

namespace
{
// Every seconds-to-frames figure below rests on this rate, and so does each spacing: 24 pulses a
// quarter note at 120 bpm gives 48000 * 60 / 120 / 24 = 1000 frames.
constexpr jack_nframes_t sampleRate = 48000;

/** quaverline-jack with the arguments, its output in a log of its own. */
std::unique_ptr<ChildProcess> startClock (const std::vector<std::string>& arguments, const std::string& log)
{
    // The executable goes first, as argv[0], and the caller's arguments follow in their order.
    std::vector<std::string> command { QUAVERLINE_JACK_PATH };
    command.insert (command.end(), arguments.begin(), arguments.end());
    // Each clock writes to a log named by the caller, so the two clocks of one test keep separate
    // logs.
    return std::make_unique<ChildProcess> (command, JackTestServer::logPath (log));
}

/** Checks that inputs left and right of the recording hold what the engine
    renders for the recorded cycles as quaverline-jack, with these arguments,
    reads them, from the first cycle on which both were connected.
*/
void expectEngineSignal (const JackCycleRecorder& recorder,
                         const std::vector<RecordedCycle>& cycles,
                         const std::vector<std::string>& arguments,
                         int left,
                         int right)
{
    // The reference engine is set up by the tool's own option parser from the same arguments. A
    // parse failure ends this helper through the ASSERT below.
    const auto options = parseJackOptions (arguments).options;
    ASSERT_TRUE (options.has_value());

    // One ClockCycle renders all cycles in their recorded order, so it sees the same run of
    // transport states as the tool did.
    ClockCycle clock (*options);

    // Bit k stands for input k: inputs 0 and 1 give 0b11, and inputs 2 and 3 give 0b1100.
    const auto both = (1u << left) | (1u << right);
    // Cycles before both inputs were connected are skipped, because the recording could not hold
    // the clock's signal yet.
    const auto first = std::find_if (
        cycles.begin(), cycles.end(), [both] (const auto& cycle) { return (cycle.connected & both) == both; });
    ASSERT_NE (first, cycles.end()) << "the clock was never connected";
    // Counts rolling cycles, so a comparison that only ever matched stopped output cannot pass.
    int rollingCycles = 0;

    for (auto cycle = first; cycle != cycles.end(); ++cycle)
    {
        // The buffers are sized per cycle, because the frame count changes when the buffer size
        // changes (1024, then 256).
        std::vector<float> expectedLeft (cycle->numFrames), expectedRight (cycle->numFrames);
        clock.render (
            expectedLeft.data(), expectedRight.data(), cycle->state, cycle->position, cycle->numFrames, sampleRate);

        for (const auto& [input, expected] : { std::pair (left, &expectedLeft), std::pair (right, &expectedRight) })
        {
            // The recorder keeps each input as one continuous buffer, and firstSample is where
            // this cycle's frames begin in it.
            const auto* recorded = recorder.input (input).data() + cycle->firstSample;
            // Finds the first sample where the engine and the recording differ, comparing exactly
            // one cycle's length.
            const auto mismatch = std::mismatch (expected->begin(), expected->end(), recorded);
            // The input is printed 1-based to match the port names in_1 to in_4, and the frame is
            // given as the cycle's transport frame plus an offset.
            ASSERT_EQ (mismatch.first, expected->end())
                << "input " << input + 1 << ", transport frame " << cycle->position.frame << " + "
                << mismatch.first - expected->begin() << ": the engine renders " << *mismatch.first << ", recorded "
                << *mismatch.second;
        }

        // Only rolling cycles are counted for the check below.
        rollingCycles += cycle->state == JackTransportRolling ? 1 : 0;
    }

    EXPECT_GT (rollingCycles, 0);
}

/** The transport frames at which pulses start on an input while the transport
    rolled, in the order recorded.
*/
std::vector<int64_t>
    pulseFrames (const JackCycleRecorder& recorder, const std::vector<RecordedCycle>& cycles, int input)
{
    // The samples recorded while rolling, with a transport frame for each sample in the parallel
    // frames vector.
    const auto recording = recorder.rolling (cycles, input);
    std::vector<int64_t> starts;

    // Each pulse start is a sample index into the rolling recording, mapped to its transport
    // frame, so a relocation shows as a jump in frames.
    for (const auto index : findPulseStarts (recording.samples.data(), recording.samples.size()))
        starts.push_back (recording.frames[size_t (index)]);

    return starts;
}

/** The pulse frames within [from, to). */
std::vector<int64_t> between (const std::vector<int64_t>& frames, int64_t from, int64_t to)
{
    std::vector<int64_t> found;
    // A half-open range: a pulse at exactly to belongs to the next range.
    std::copy_if (frames.begin(),
                  frames.end(),
                  std::back_inserter (found),
                  [=] (int64_t frame) { return frame >= from && frame < to; });
    return found;
}

/** Pulses one spacing apart from the first (and that at firstFrame, where
    given), each within a sample of its place.
*/
void expectSpacing (const std::vector<int64_t>& frames, double spacing, std::optional<int64_t> firstFrame = {})
{
    // At least three pulses, so more than one interval is checked.
    ASSERT_GT (frames.size(), 2u);

    if (firstFrame)
    {
        // The first pulse may be off from its expected frame by at most one sample.
        EXPECT_NEAR (double (frames.front()), double (*firstFrame), 1.0);
    }

    // Each pulse is held to front + n * spacing rather than to its predecessor, so drift cannot
    // add up unnoticed. With a spacing of 1000, pulse 5 must lie within 1 of front + 5000.
    for (size_t pulse = 0; pulse < frames.size(); ++pulse)
        ASSERT_NEAR (double (frames[pulse]), double (frames.front()) + double (pulse) * spacing, 1.0)
            << "pulse " << pulse;
}

/** quaverline-jack on a terminal of the test's own, as a user runs it: keys
    go in, and what it shows comes out.
*/
class TerminalSession
{
public:
    explicit TerminalSession (const std::vector<std::string>& arguments)
    {
        // The child gets the new terminal as its standard input and output. The parent gets the
        // master side in terminal, and process is -1 if forking fails.
        process = forkpty (&terminal, nullptr, nullptr, nullptr);

        if (process == 0)
        {
            // The kernel sends the child SIGTERM if the test process dies, so no clock outlives
            // the test run.
            prctl (PR_SET_PDEATHSIG, SIGTERM);
            // execv takes char*, but it does not change the strings, so casting away const is only
            // for its signature.
            std::vector<char*> argv { const_cast<char*> (QUAVERLINE_JACK_PATH) };
            for (const auto& argument : arguments)
                argv.push_back (const_cast<char*> (argument.c_str()));
            // execv needs a null-terminated argument vector.
            argv.push_back (nullptr);
            execv (argv[0], argv.data());
            // Reached only if execv failed. _exit leaves out the parent's atexit handlers and
            // stdio flushing in the child.
            _exit (127);
        }

        // Non-blocking, so screen() stops reading when the terminal is drained instead of waiting
        // for more output.
        if (terminal >= 0)
            fcntl (terminal, F_SETFL, O_NONBLOCK);
    }

    ~TerminalSession()
    {
        if (process > 0)
        {
            // SIGKILL cannot be caught. waitpid then reaps the child so it does not linger as a
            // zombie.
            kill (process, SIGKILL);
            waitpid (process, nullptr, 0);
        }

        if (terminal >= 0)
            close (terminal);
    }

    // Sends one key byte as if typed. A short write fails the test.
    void press (char key) { ASSERT_EQ (write (terminal, &key, 1), 1); }

    /** Everything shown so far. */
    const std::string& screen()
    {
        char chunk[256];
        ssize_t length = 0;

        // Reads until read returns 0 or -1: EAGAIN once drained, or an error after the child has
        // closed its side. Earlier output stays in shown so it can still be searched.
        while ((length = read (terminal, chunk, sizeof (chunk))) > 0)
            shown.append (chunk, size_t (length));

        return shown;
    }

    std::optional<int> exitStatus()
    {
        screen(); // a full terminal would hold the program up
        return exitStatusOf (process, ended);
    }

    // Copying is deleted because the destructor kills the process and closes the descriptor, and a
    // copy would do both twice.
    TerminalSession (const TerminalSession&) = delete;
    TerminalSession& operator= (const TerminalSession&) = delete;

private:
    pid_t process = -1;
    int terminal = -1;
    // All output so far, appended by each screen() call.
    std::string shown;
    std::optional<int> ended;
};

// Each test gets its own JACK server and a recorder client with four inputs.
class JackClient : public testing::Test
{
protected:
    /** Starts the transport at frame 0 after a few stopped cycles, and records
        until it has rolled this many frames.
    */
    void rollFromStart (jack_nframes_t frames)
    {
        // A few cycles are recorded with the transport stopped, so the clock is seen stopped
        // before it rolls.
        recorder.startRecording();
        ASSERT_TRUE (waitFor ([this] { return recorder.numCyclesRecorded() >= 4; }));
        // Locating before starting makes the roll begin at frame 0.
        jack_transport_locate (recorder.get(), 0);
        jack_transport_start (recorder.get());
        rollOn (frames);
    }

    void rollOn (jack_nframes_t frames)
    {
        // Waiting also ends on a full recorder. The assert after it then fails the test instead of
        // accepting a cut-short recording.
        ASSERT_TRUE (waitFor ([&] { return recorder.hasRolled (frames) || recorder.isFull(); }));
        ASSERT_FALSE (recorder.isFull());
    }

    /** Waits until the clocks have connected to the inputs (bit k: input k). */
    void connectClocks (uint32_t inputs = 0b11)
    {
        // The connected inputs must equal the mask exactly: none missing and none extra.
        ASSERT_TRUE (waitFor ([&] { return recorder.connectedInputs() == inputs; }))
            << "quaverline-jack did not connect: see " << JackTestServer::logPath ("quaverline-jack");
    }

    // Declared before recorder, because members are built in declaration order and the recorder is
    // opened on this server.
    JackTestServer server { testing::UnitTest::GetInstance()->current_test_info()->name() };
    // 10 s of samples per input, 480000 frames, which is more than the longest roll here (6 s plus
    // stopped cycles).
    JackCycleRecorder recorder { server, 4, 10 * sampleRate };
};

// Named classic, with its left and right outputs going to recorder inputs 1 and 2.
const std::vector<std::string> classicClock { "--name", "classic", "--connect", "recorder:in_1", "recorder:in_2" };
} // namespace

TEST_F (JackClient, FollowsAMasterThroughARelocationAndATempoChange)
{
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    // The recorder is the timebase master at 120 bpm in 4/4, and the clocks follow it.
    recorder.becomeMaster (120.0, 4);

    const std::vector<std::string> syncClock { "--name",    "sync",          "--resolution", "4",
                                               "--shape",   "square",        "--right",      "bar",
                                               "--connect", "recorder:in_3", "recorder:in_4" };
    const auto classic = startClock (classicClock, "quaverline-jack");
    const auto sync = startClock (syncClock, "quaverline-jack-sync");
    // Waits for all four inputs, two from each clock.
    connectClocks (0b1111);

    // 2 s in, the transport moves on to 3.3 s (6.6 quarter notes); 2 s later
    // the tempo goes up to 150 bpm.
    constexpr jack_nframes_t relocation = 158400;
    rollFromStart (2 * sampleRate);
    jack_transport_locate (recorder.get(), relocation);
    rollOn (4 * sampleRate);
    recorder.setTempo (150.0);
    rollOn (6 * sampleRate);
    // Stops the transport before finish() hands over the cycles.
    jack_transport_stop (recorder.get());
    const auto cycles = recorder.finish();

    expectEngineSignal (recorder, cycles, classicClock, 0, 1);
    expectEngineSignal (recorder, cycles, syncClock, 2, 3);

    // 24 pulses a quarter note: 1000 samples apart at 120 bpm, 800 at 150.
    const auto pulses = pulseFrames (recorder, cycles, 0);
    // The first cycle that reports 150 bpm marks where the tempo change took effect.
    const auto tempoChange = std::find_if (
        cycles.begin(), cycles.end(), [] (const auto& cycle) { return cycle.position.beats_per_minute == 150.0; });
    ASSERT_NE (tempoChange, cycles.end());
    const auto changeFrame = int64_t (tempoChange->position.frame);

    // The first 2 s at 120 bpm: pulses every 1000 frames, starting at frame 0.
    expectSpacing (between (pulses, 0, 2 * sampleRate), 1000.0, 0);
    // After the relocation the clock locks on at the next bar, 8 quarter notes in.
    expectSpacing (between (pulses, relocation, changeFrame), 1000.0, 192000);
    // Starts 1000 frames after the change, so the pulse near the change, whose gap mixes both
    // tempos, is not held to 800. The upper bound lies past the end of any recording.
    expectSpacing (between (pulses, changeFrame + 1000, 100 * sampleRate), 800.0);
}

TEST_F (JackClient, FollowsATransportWithoutBarAndBeatAtItsTempo)
{
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    // No becomeMaster here, so the transport carries no bar and beat, and --tempo 100 gives the
    // rate: 48000 * 60 / 100 / 24 = 1200 frames a pulse.
    auto arguments = classicClock;
    arguments.insert (arguments.end(), { "--tempo", "100" });
    const auto clock = startClock (arguments, "quaverline-jack");
    connectClocks();

    rollFromStart (2 * sampleRate);
    const auto cycles = recorder.finish();
    expectEngineSignal (recorder, cycles, arguments, 0, 1);
    expectSpacing (pulseFrames (recorder, cycles, 0), 48000.0 * 60.0 / 100.0 / 24.0, 0);
}

TEST_F (JackClient, FollowsABufferSizeChange)
{
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    recorder.becomeMaster (120.0, 4);
    const auto clock = startClock (classicClock, "quaverline-jack");
    connectClocks();

    rollFromStart (sampleRate);
    // The buffer size changes while rolling. JACK returns 0 on success.
    ASSERT_EQ (jack_set_buffer_size (recorder.get(), 256), 0);
    rollOn (2 * sampleRate);
    const auto cycles = recorder.finish();

    // The cycles must span the change, 1024 frames before it and 256 after, so the engine
    // comparison covers both sizes.
    EXPECT_EQ (cycles.front().numFrames, 1024u);
    EXPECT_EQ (cycles.back().numFrames, 256u);
    expectEngineSignal (recorder, cycles, classicClock, 0, 1);
    // The pulses keep their 1000-frame spacing across the buffer size change.
    expectSpacing (pulseFrames (recorder, cycles, 0), 1000.0, 0);
}

TEST_F (JackClient, MasterPlaysAtItsTempoAndMeter)
{
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    auto arguments = classicClock;
    // With --master and --play, quaverline-jack runs and starts the transport itself, so the test
    // neither becomes master nor starts it.
    arguments.insert (arguments.end(), { "--master", "--play", "--tempo", "90", "--meter", "3/4" });

    // Recording starts before the clock is launched, so its first rolling cycles are captured.
    recorder.startRecording();
    const auto clock = startClock (arguments, "quaverline-jack");
    rollOn (2 * sampleRate);
    const auto cycles = recorder.finish();

    for (const auto& cycle : cycles)
    {
        if (cycle.state != JackTransportRolling)
            continue;

        const auto& position = cycle.position;
        // Every rolling cycle must carry bar, beat and tick.
        ASSERT_NE (position.valid & JackPositionBBT, 0);
        EXPECT_EQ (position.beats_per_minute, 90.0);
        EXPECT_EQ (position.beats_per_bar, 3.0f);
        EXPECT_EQ (position.beat_type, 4.0f);

        // Beats from bar, beat and tick, at 3 beats a bar and 1920 ticks a beat. Bar 2, beat 3,
        // tick 960 is 3 + 2 + 0.5 = 5.5 beats, which at 1.5 beats per second must sit at frame
        // 176000.
        const double beats = (position.bar - 1) * 3.0 + (position.beat - 1) + position.tick_double / 1920.0;
        EXPECT_NEAR (beats, position.frame * 90.0 / 60.0 / sampleRate, 1.0e-9) << "frame " << position.frame;
    }

    expectEngineSignal (recorder, cycles, arguments, 0, 1);
    // 48000 * 60 / 90 / 24 = 1333.33 frames, so each pulse start may round by up to a sample
    // within the tolerance.
    expectSpacing (pulseFrames (recorder, cycles, 0), 48000.0 * 60.0 / 90.0 / 24.0, 0);
}

TEST_F (JackClient, EndsWithAMessageWhenTheServerGoesAway)
{
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    auto clock = startClock (classicClock, "quaverline-jack");
    connectClocks();

    // With its server gone, the clock must end with status 1 and log the shutdown message once;
    // grep -c prints the count of matching lines.
    server.stop();
    ASSERT_TRUE (waitFor ([&] { return clock->exitStatus().has_value(); }));
    EXPECT_EQ (clock->exitStatus(), 1);
    EXPECT_EQ (
        runCommand ("grep -c 'JACK server shut the client down' " + JackTestServer::logPath ("quaverline-jack")).output,
        "1\n");
}

TEST_F (JackClient, RefusesWhatItCannotDoAndLeavesNothingConnected)
{
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");

    struct Case
    {
        const char* arguments;
        int exitStatus;
        const char* message;
    };

    // The table pairs status 2 with argument errors and status 1 with failures found against the
    // running server: a taken name, a missing port, or a port of the wrong direction.
    const Case cases[] {
        { "--name recorder", 1, "a JACK client called \"recorder\" is already running" },
        { "--connect recorder:in_1 nowhere:in", 1, "there is no JACK port \"nowhere:in\"" },
        { "--connect recorder:in_1 classic:clock_left", 1, "\"classic:clock_left\" is not an audio input" },
        { "--tempo 0", 2, "--tempo takes a number from 1 to 999, not \"0\"" },
        { "--resolution 3", 2, "--resolution takes 1, 2, 4, 8, 12, 24, 48 or 96" },
        { "--shape round", 2, "--shape takes classic|square, not \"round\"" },
        { "--start 0.5", 2, "--start takes bar|beat|now, not \"0.5\"" },
        { "--resolution 4 --time-signature 2/8", 2, "with Quaverline Sync, --time-signature takes 3/8 to 32/8" },
        { "--meter 3/4", 2, "--meter is for --master" },
        { "--master --meter 3/5", 2, "--meter takes N/D" },
        { "--connect a:b c:d e:f", 2, "--connect takes one or two ports" },
        { "--name a:b", 2, "--name cannot hold a colon" },
        { "--connect", 2, "--connect needs a value" },
        { "--loud", 2, "unknown option \"--loud\"" },
        { "--input system:capture_1", 2, "--input is for --calibrate" },
        { "--ppqn 24", 2, "--ppqn, --continue and --run-in are for --clock-in" },
        { "--clock-in player:out", 2, "--clock-in needs the clock's resolution: --ppqn N" },
        { "--clock-in player:out --ppqn 24 --master", 2, "no --master or --calibrate with it" },
        { "--clock-in player:out --ppqn 5", 2, "--ppqn takes 1, 2, 4" },
        { "--clock-in nowhere:out --ppqn 24", 1, "there is no JACK port \"nowhere:out\"" },
        { "--calibrate --connect a:b", 2, "--calibrate takes --connect OUT" },
        { "--calibrate --connect a:b --input c:d --master", 2, "no --master or --play with it" },
        { "--calibrate --connect a:b --input capture", 2, "--input takes a port as client:port" },
        { "--calibrate --connect recorder:in_1 --input nowhere:out", 1, "there is no JACK port \"nowhere:out\"" },
        { "--calibrate --connect recorder:in_1 --input recorder:in_2", 1, "\"recorder:in_2\" is not an audio output" },
    };

    // A clock of its own, whose output ports are no inputs to connect to.
    const auto other = startClock ({ "--name", "classic" }, "quaverline-jack");
    // Waits until the other clock's port exists, so the not-an-input cases meet a real output
    // port.
    ASSERT_TRUE (waitFor ([this] { return jack_port_by_name (recorder.get(), "classic:clock_left") != nullptr; }));

    for (const auto& test : cases)
    {
        SCOPED_TRACE (test.arguments);
        // stderr is merged into the captured output, so the error messages can be searched.
        const auto run = runCommand (std::string (QUAVERLINE_JACK_PATH) + " " + test.arguments + " 2>&1");
        EXPECT_EQ (run.exitStatus, test.exitStatus);
        EXPECT_NE (run.output.find (test.message), std::string::npos) << run.output;
        // A refused run must leave no connection to the recorder and no client port under the
        // default name.
        EXPECT_EQ (recorder.connectedInputs(), 0u);
        EXPECT_EQ (jack_port_by_name (recorder.get(), "quaverline:clock_left"), nullptr);
    }
}

TEST_F (JackClient, StartsAndStopsOnTheSpaceBarTapsTheTempoAndQuitsOnQ)
{
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    // No --play, so the session starts with the transport stopped at 100 bpm.
    TerminalSession session ({ "--master", "--tempo", "100", "--meter", "3/4" });
    const auto transport = [this] { return jack_transport_query (recorder.get(), nullptr); };
    ASSERT_TRUE (waitFor ([&] { return session.screen().find ("stopped \u00b7 100.0 bpm") != std::string::npos; }))
        << session.screen();

    session.press (' ');
    ASSERT_TRUE (waitFor ([&] { return transport() == JackTransportRolling; }));
    ASSERT_TRUE (waitFor ([&] { return session.screen().find ("rolling \u00b7 100.0 bpm") != std::string::npos; }))
        << session.screen();

    // Two taps set a tempo, which the audio thread gives to JACK's transport.
    const auto tempo = [this]
    {
        jack_position_t position {};
        jack_transport_query (recorder.get(), &position);
        return position.beats_per_minute;
    };
    session.press ('t');
    session.press ('t');
    // The tapped tempo depends on the time between the two presses, so only a change from 100 is
    // checked.
    ASSERT_TRUE (waitFor ([&] { return tempo() != 100.0; }));

    session.press (' ');
    ASSERT_TRUE (waitFor ([&] { return transport() == JackTransportStopped; }));

    session.press ('q');
    ASSERT_TRUE (waitFor ([&] { return session.exitStatus().has_value(); }));
    // Quitting on q ends with status 0.
    EXPECT_EQ (session.exitStatus(), 0);
    EXPECT_NE (session.screen().find ("Keys: space starts and stops, t taps the tempo, q quits"), std::string::npos);
}

TEST (JackClientWithoutServer, SaysHowToStartOne)
{
    // The server name includes the test's pid, so no running server can answer to it.
    const auto run = runCommand ("JACK_DEFAULT_SERVER=quaverline-none-" + std::to_string (getpid()) + " " +
                                 QUAVERLINE_JACK_PATH + " 2>&1");
    // With no server, the tool exits with status 1 and says how to start one.
    EXPECT_EQ (run.exitStatus, 1);
    EXPECT_NE (run.output.find ("no JACK server is running: start jackd or the PipeWire JACK server first"),
               std::string::npos)
        << run.output;
}

} // namespace quaverline::test
