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
/** quaverline-jack with the arguments beside LinkHut in a private network
    namespace, recorded while LinkHut's keys turn Link on, share start and
    stop, play, step the tempo up ten times (120 to 130 bpm) and stop.
    Input 1 is quaverline-jack's left clock, input 2 LinkHut's metronome.
*/
std::vector<RecordedCycle> recordBesideLinkHut (JackCycleRecorder& recorder, const std::vector<std::string>& arguments)
{
    Keys keys (testing::TempDir() + "quaverline-linkhut-keys");
    std::vector<std::string> command {
        "unshare", "--net", QUAVERLINE_LINK_IN_NAMESPACE, keys.path, QUAVERLINE_JACK_PATH
    };
    command.insert (command.end(), arguments.begin(), arguments.end());
    const ChildProcess peers (command, JackTestServer::logPath ("quaverline-jack-link"));

    if (! keys.open() || ! waitFor ([&] { return (recorder.connectedInputs() & 1u) != 0; }) ||
        ! waitFor ([&] { return jack_connect (recorder.get(), "LinkHut:out_1", "recorder:in_2") == 0; }))
    {
        ADD_FAILURE() << "quaverline-jack or LinkHut did not start: see "
                      << JackTestServer::logPath ("quaverline-jack-link");
        return {};
    }

    // Link on, and time for the peers to find each other, before the rest.
    keys.type ("a");
    std::this_thread::sleep_for (std::chrono::seconds (2));
    recorder.startRecording();
    keys.type ("s ");
    std::this_thread::sleep_for (std::chrono::seconds (4));
    keys.type ("eeeeeeeeee");
    std::this_thread::sleep_for (std::chrono::seconds (4));
    keys.type (" ");
    std::this_thread::sleep_for (std::chrono::seconds (2));
    keys.type ("q");
    return recorder.finish();
}
} // namespace

TEST (JackLink, FollowsLinkHutsTempoBeatAndStartAndStop)
{
    const JackTestServer server ("link");
    JackCycleRecorder recorder (server, 2, size_t (30 * 48000));
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    const auto cycles = recordBesideLinkHut (recorder, { "--link", "--name", "linked", "--connect", "recorder:in_1" });
    ASSERT_FALSE (cycles.empty());

    const auto& clock = recorder.input (0);
    const auto& metronome = recorder.input (1);
    const auto pulses = onsets (clock, 0.3f, 50);
    const auto clicks = onsets (metronome, 0.01f, 4000);
    ASSERT_GE (pulses.size(), 100u);
    ASSERT_GE (clicks.size(), 6u);

    // At 120 bpm (clicks 24000 samples apart) every click of LinkHut's
    // metronome, on its beats, has a pulse of the clock on it: LinkHut times
    // its buffers by when its callback runs (filtered), quaverline-jack by
    // JACK's cycle start, which puts them a little apart.
    std::vector<double> offsets;

    for (size_t k = 1; k < clicks.size(); ++k)
    {
        if (std::abs (clicks[k] - clicks[k - 1] - 24000) > 50)
            continue;

        const auto click = clicks[k];
        const auto nearest =
            std::min_element (pulses.begin(),
                              pulses.end(),
                              [click] (int64_t a, int64_t b) { return std::abs (a - click) < std::abs (b - click); });
        offsets.push_back (double (*nearest - click));
    }

    ASSERT_GE (offsets.size(), 4u);
    const auto [least, most] = std::minmax_element (offsets.begin(), offsets.end());
    // A sample, and a millisecond for the timers of this machine's JACK
    // (its dummy driver, without real-time scheduling).
    EXPECT_LE (*most - *least, 1.0 + 48.0);
    EXPECT_LE (std::max (std::abs (*least), std::abs (*most)), 1.0 + 2 * 48.0) << "samples from the click to the pulse";
    RecordProperty ("click_to_pulse_samples", std::to_string (*least) + " to " + std::to_string (*most));

    // 120 bpm, then 130 after the tempo steps: 1000 and 923.1 samples apart.
    std::vector<double> spacings;

    for (size_t k = 1; k < pulses.size(); ++k)
        spacings.push_back (double (pulses[k] - pulses[k - 1]));

    const auto at = [&] (double spacing)
    {
        return std::count_if (
            spacings.begin(), spacings.end(), [spacing] (double s) { return std::abs (s - spacing) <= 1.5; });
    };
    EXPECT_GE (at (1000.0), 48 * 2);
    EXPECT_GE (at (48000.0 * 60.0 / (130.0 * 24.0)), 48 * 2);

    // Stopped with LinkHut: no pulse in the last second recorded.
    EXPECT_LT (pulses.back(), int64_t (clock.size()) - 48000);
}

TEST (JackLink, AsMasterJacksTransportFollowsTheSession)
{
    const JackTestServer server ("link-master");
    JackCycleRecorder recorder (server, 2, size_t (30 * 48000));
    ASSERT_TRUE (recorder.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");
    const auto cycles =
        recordBesideLinkHut (recorder, { "--link", "--master", "--name", "linked", "--connect", "recorder:in_1" });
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

} // namespace quaverline::test
