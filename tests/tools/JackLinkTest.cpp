// quaverline-jack --link as a user runs it: with Debian's LinkHut as the other
// peer, both inside a private network namespace that the test makes itself
// (LinkInNamespace.sh), on the test's own JACK server with the dummy driver.
// The test's client records quaverline-jack's clock and LinkHut's metronome,
// and types LinkHut's keys: Link on, start and stop shared, play, ten steps
// up in tempo, stop.

#include "tests/support/ChildProcess.h"
#include "tests/support/JackCycleRecorder.h"
#include "tests/support/JackTestServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace quaverline::test
{

namespace
{
/** The samples where a signal rises past a level after at least quiet samples below it. */
std::vector<int64_t> onsets (const std::vector<float>& signal, float level, int64_t quiet)
{
    std::vector<int64_t> found;
    int64_t below = quiet;

    for (size_t i = 0; i < signal.size(); ++i)
    {
        if (std::abs (signal[i]) > level)
        {
            if (below >= quiet)
                found.push_back (int64_t (i));

            below = 0;
        }
        else
        {
            ++below;
        }
    }

    return found;
}

/** Types keys into a FIFO that LinkHut reads. */
class Keys
{
public:
    explicit Keys (std::string pathToUse)
        : path (std::move (pathToUse))
    {
        unlink (path.c_str());
        mkfifo (path.c_str(), 0600);
    }

    ~Keys()
    {
        if (descriptor >= 0)
            close (descriptor);

        unlink (path.c_str());
    }

    bool open() { return (descriptor = ::open (path.c_str(), O_WRONLY)) >= 0; }

    void type (const std::string& keys)
    {
        for (const char key : keys)
        {
            ASSERT_EQ (write (descriptor, &key, 1), 1);
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    const std::string path;

    Keys (const Keys&) = delete;
    Keys& operator= (const Keys&) = delete;

private:
    int descriptor = -1;
};
/** Keys typed into LinkHut, and how long to wait after them; the test's
    client may start JACK's transport right after them.
*/
struct Typed
{
    std::string keys;
    int secondsAfter;
    bool thenStartTheTransport = false;
};

/** LinkHut's keys, once Link is on and the peers have found each other:
    start and stop shared, play, the tempo stepped up ten times (120 to 130
    bpm), stop.
*/
const std::vector<Typed> playStepUpAndStop { { "s ", 4 }, { "eeeeeeeeee", 4 }, { " ", 2 } };

/** quaverline-jack with the arguments beside LinkHut in a private network
    namespace, recorded while LinkHut is typed at; input 1 is
    quaverline-jack's left clock, input 2 LinkHut's metronome. LinkHut's
    screen, last, into screen.
*/
std::vector<RecordedCycle> recordBesideLinkHut (JackCycleRecorder& recorder,
                                                const std::vector<std::string>& arguments,
                                                const std::vector<Typed>& typed,
                                                std::string* screen = nullptr)
{
    Keys keys (testing::TempDir() + "quaverline-linkhut-keys");
    const auto screenPath = testing::TempDir() + "quaverline-linkhut-screen";
    std::remove (screenPath.c_str()); // a screen of an earlier run would say LinkHut has its peer
    std::vector<std::string> command { "unshare", "--net",    QUAVERLINE_LINK_IN_NAMESPACE,
                                       keys.path, screenPath, QUAVERLINE_JACK_PATH };
    command.insert (command.end(), arguments.begin(), arguments.end());
    const ChildProcess peers (command, JackTestServer::logPath ("quaverline-jack-link"));

    if (! keys.open() || ! waitFor ([&] { return (recorder.connectedInputs() & 1u) != 0; }) ||
        ! waitFor ([&] { return jack_connect (recorder.get(), "LinkHut:out_1", "recorder:in_2") == 0; }))
    {
        ADD_FAILURE() << "quaverline-jack or LinkHut did not start: see "
                      << JackTestServer::logPath ("quaverline-jack-link");
        return {};
    }

    // Link on, and on until LinkHut sees quaverline-jack as its peer.
    const auto screenNow = [&screenPath]
    {
        std::ifstream stream (screenPath);
        return std::string { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    };
    keys.type ("a");

    if (! waitFor ([&] { return std::regex_search (screenNow(), std::regex ("yes +\\| 1 ")); }))
    {
        ADD_FAILURE() << "LinkHut found no peer";
        return {};
    }

    std::this_thread::sleep_for (std::chrono::seconds (1));
    recorder.startRecording();

    for (const auto& step : typed)
    {
        keys.type (step.keys);

        if (step.thenStartTheTransport)
            jack_transport_start (recorder.get());

        std::this_thread::sleep_for (std::chrono::seconds (step.secondsAfter));
    }

    if (screen != nullptr)
        *screen = screenNow();

    keys.type ("q");
    return recorder.finish();
}

/** Where LinkHut's metronome clicks, and the clock's pulses start. */
struct Onsets
{
    std::vector<int64_t> pulses, clicks;
};

Onsets onsetsOf (const JackCycleRecorder& recorder)
{
    return { onsets (recorder.input (0), 0.3f, 50), onsets (recorder.input (1), 0.01f, 4000) };
}

/** How far from each click, on clicks a beat apart, the nearest pulse is. */
std::vector<double> clickToPulse (const Onsets& found, int64_t beat)
{
    std::vector<double> offsets;

    for (size_t k = 1; k < found.clicks.size(); ++k)
    {
        if (std::abs (found.clicks[k] - found.clicks[k - 1] - beat) > 50)
            continue;

        const auto click = found.clicks[k];
        const auto nearest =
            std::min_element (found.pulses.begin(),
                              found.pulses.end(),
                              [click] (int64_t a, int64_t b) { return std::abs (a - click) < std::abs (b - click); });
        offsets.push_back (double (*nearest - click));
    }

    return offsets;
}

/** The pulses keep their distance from the clicks to within a sample and a
    millisecond (the timers of this machine's JACK: its dummy driver, without
    real-time scheduling), and are no further from them than that.
*/
void expectAligned (const std::vector<double>& offsets, double furthest)
{
    ASSERT_GE (offsets.size(), 3u);
    const auto [least, most] = std::minmax_element (offsets.begin(), offsets.end());
    EXPECT_LE (*most - *least, 1.0 + 48.0);
    EXPECT_LE (std::max (std::abs (*least), std::abs (*most)), furthest) << "samples from the click to the pulse";
    testing::Test::RecordProperty ("click_to_pulse_samples", std::to_string (*least) + " to " + std::to_string (*most));
}
} // namespace

TEST (JackLink, FollowsLinkHutsTempoBeatAndStartAndStop)
{
    const JackTestServer server ("link");
    JackCycleRecorder recorder (server, 2, size_t (30 * 48000));
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    const auto cycles = recordBesideLinkHut (
        recorder, { "--link", "--name", "linked", "--connect", "recorder:in_1" }, playStepUpAndStop);
    ASSERT_FALSE (cycles.empty());

    // At 120 bpm every click of LinkHut's metronome, on its beats, has a
    // pulse of the clock on it: LinkHut times its buffers by when its
    // callback runs (filtered), quaverline-jack by JACK's cycle start, which
    // puts them a little apart.
    const auto found = onsetsOf (recorder);
    ASSERT_GE (found.pulses.size(), 100u);
    expectAligned (clickToPulse (found, 24000), 1.0 + 2 * 48.0);

    // 120 bpm, then 130 after the tempo steps: 1000 and 923.1 samples apart
    // (the middle spacing of each half, which a late timer does not move), to
    // half a percent: on a loaded machine the dummy driver's frames run a
    // little slower than Link's clock, as a real interface's do not.
    std::vector<double> spacings;

    for (size_t k = 1; k < found.pulses.size(); ++k)
        spacings.push_back (double (found.pulses[k] - found.pulses[k - 1]));

    const auto middleOf = [] (std::vector<double> values)
    {
        std::nth_element (values.begin(), values.begin() + std::ptrdiff_t (values.size() / 2), values.end());
        return values[values.size() / 2];
    };
    const auto half = std::ptrdiff_t (spacings.size() / 2);
    EXPECT_NEAR (middleOf ({ spacings.begin(), spacings.begin() + half / 2 }), 1000.0, 5.0);
    EXPECT_NEAR (middleOf ({ spacings.end() - half / 2, spacings.end() }), 48000.0 * 60.0 / (130.0 * 24.0), 5.0);

    // Stopped with LinkHut: no pulse in the last second recorded.
    EXPECT_LT (found.pulses.back(), int64_t (recorder.input (0).size()) - 48000);
}

TEST (JackLink, AsMasterJacksTransportFollowsTheSession)
{
    const JackTestServer server ("link-master");
    JackCycleRecorder recorder (server, 2, size_t (30 * 48000));
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    const auto cycles = recordBesideLinkHut (
        recorder, { "--link", "--master", "--name", "linked", "--connect", "recorder:in_1" }, playStepUpAndStop);
    ASSERT_FALSE (cycles.empty());

    // The transport rolls while LinkHut plays, at its tempo, 120 then 130 bpm.
    size_t rolling = 0, at120 = 0, at130 = 0;
    bool stoppedAtTheEnd = false;

    for (const auto& cycle : cycles)
    {
        if (cycle.state != JackTransportRolling)
        {
            stoppedAtTheEnd = rolling > 0;
            continue;
        }

        ++rolling;
        stoppedAtTheEnd = false;
        at120 += std::abs (cycle.position.beats_per_minute - 120.0) < 0.001 ? 1 : 0;
        at130 += std::abs (cycle.position.beats_per_minute - 130.0) < 0.001 ? 1 : 0;
    }

    EXPECT_GT (at120, 100u);
    EXPECT_GT (at130, 100u);
    EXPECT_TRUE (stoppedAtTheEnd);
}

TEST (JackLink, AMasterPublishesJacksTempoBeatAndStartToTheSession)
{
    const JackTestServer server ("link-publish");
    JackCycleRecorder recorder (server, 2, size_t (30 * 48000));
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    std::string screen;
    const auto cycles = recordBesideLinkHut (
        recorder,
        { "--master", "--tempo", "97", "--link-publish", "--name", "linked", "--connect", "recorder:in_1" },
        { { "s", 5, true } },
        &screen);
    ASSERT_FALSE (cycles.empty());

    // With start and stop shared in LinkHut, the test starts JACK's
    // transport: LinkHut shows the session at quaverline-jack's tempo,
    // playing, and clicks on the beats of quaverline-jack's clock.
    EXPECT_TRUE (std::regex_search (screen, std::regex ("yes +\\| 1 +\\| [0-9]+ +\\| yes \\[playing\\] +\\| 97\\.00")))
        << screen.substr (screen.size() > 300 ? screen.size() - 300 : 0);
    // The beat matches to the hundredth of a beat that LinkHut shows.
    const auto beat = 48000.0 * 60.0 / 97.0;
    expectAligned (clickToPulse (onsetsOf (recorder), int64_t (beat)), beat / 100.0);
}

TEST (JackLink, AlonePlaysTheSessionOfItsOwnAtItsTempo)
{
    // LinkHut runs beside it with Link off: no peer.
    const JackTestServer server ("link-alone");
    JackCycleRecorder recorder (server, 1, size_t (10 * 48000));
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    Keys keys (testing::TempDir() + "quaverline-linkhut-keys");
    const ChildProcess peers ({ "unshare",
                                "--net",
                                QUAVERLINE_LINK_IN_NAMESPACE,
                                keys.path,
                                "/dev/null",
                                QUAVERLINE_JACK_PATH,
                                "--link",
                                "--tempo",
                                "100",
                                "--play",
                                "--name",
                                "alone",
                                "--connect",
                                "recorder:in_1" },
                              JackTestServer::logPath ("quaverline-jack-link"));
    ASSERT_TRUE (keys.open());
    ASSERT_TRUE (waitFor ([&] { return recorder.connectedInputs() != 0; }));

    recorder.startRecording();
    std::this_thread::sleep_for (std::chrono::seconds (3));
    keys.type ("q");
    recorder.finish();

    // 100 bpm at 24 PPQN: 1200 samples apart (the catch-up at double rate
    // after a start mid-bar aside), to half a percent (a loaded machine's
    // dummy driver runs its frames a little slower than Link's clock).
    const auto pulses = onsets (recorder.input (0), 0.3f, 50);
    ASSERT_GE (pulses.size(), 100u);
    std::vector<int64_t> spacings;

    for (size_t k = 1; k < pulses.size(); ++k)
        spacings.push_back (pulses[k] - pulses[k - 1]);

    std::nth_element (spacings.begin(), spacings.begin() + std::ptrdiff_t (spacings.size() / 2), spacings.end());
    EXPECT_NEAR (double (spacings[spacings.size() / 2]), 1200.0, 6.0);
}

} // namespace quaverline::test
