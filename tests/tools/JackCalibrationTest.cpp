// quaverline-jack --calibrate as a user runs it, on a JACK server of the
// test's own with the dummy driver. The test's client stands in for an
// interface with a cable looped from output to input: what comes in on
// loop:in goes out on loop:out a known number of samples later, and loop:out
// reports the capture latency of the loop's own cycle (the graph's feedback
// delays what comes back by one period). The output latency reported must be
// the known delay.

#include "tests/support/JackTestServer.h"
#include "tests/support/RunCommand.h"

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <regex>
#include <vector>

namespace quaverline::test
{

namespace
{
constexpr jack_nframes_t period = 1024;

/** A delay line from loop:in to loop:out; a gain of 0 stands for a cable that
    is not there.
*/
class Loop
{
public:
    Loop (const JackTestServer& server, jack_nframes_t delayToUse, float gainToUse = 1.0f)
        : client (server.openClient ("loop"))
        , delay (delayToUse)
        , gain (gainToUse)
        , line (delayToUse + period, 0.0f)
    {
        if (client == nullptr)
            return;

        in = jack_port_register (client, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        out = jack_port_register (client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback (client, process, this);
        jack_set_latency_callback (client, latency, this);
        jack_activate (client);
    }

    ~Loop()
    {
        if (client != nullptr)
            jack_client_close (client);
    }

    bool isOpen() const { return client != nullptr && in != nullptr && out != nullptr; }

    Loop (const Loop&) = delete;
    Loop& operator= (const Loop&) = delete;

private:
    static int process (jack_nframes_t numFrames, void* arg)
    {
        auto& self = *static_cast<Loop*> (arg);
        const auto* input = static_cast<const float*> (jack_port_get_buffer (self.in, numFrames));
        auto* output = static_cast<float*> (jack_port_get_buffer (self.out, numFrames));

        for (jack_nframes_t i = 0; i < numFrames; ++i)
        {
            self.line[self.written % self.line.size()] = input[i];
            output[i] = self.written >= self.delay
                            ? self.gain * self.line[(self.written - self.delay) % self.line.size()]
                            : 0.0f;
            ++self.written;
        }

        return 0;
    }

    static void latency (jack_latency_callback_mode_t mode, void* arg)
    {
        auto& self = *static_cast<Loop*> (arg);
        jack_latency_range_t range { period, period };

        if (mode == JackCaptureLatency)
            jack_port_set_latency_range (self.out, JackCaptureLatency, &range);
    }

    jack_client_t* client;
    jack_port_t* in = nullptr;
    jack_port_t* out = nullptr;
    jack_nframes_t delay;
    float gain;
    std::vector<float> line;
    size_t written = 0;
};

ToolRun calibrate (const std::string& output, const std::string& input)
{
    return runCommand (std::string (QUAVERLINE_JACK_PATH) + " --name calibration --calibrate --connect " + output +
                       " --input " + input + " 2>&1");
}
} // namespace

TEST (JackCalibration, ReportsTheLoopsDelayAsTheOutputLatency)
{
    const JackTestServer server ("calibration", 48000, int (period));

    for (const jack_nframes_t delay : { 37u, 480u, 2500u })
    {
        Loop loop (server, delay);
        ASSERT_TRUE (loop.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");

        const auto result = calibrate ("loop:in", "loop:out");
        ASSERT_EQ (result.exitStatus, 0) << result.output;

        std::smatch found;
        ASSERT_TRUE (std::regex_search (
            result.output, found, std::regex ("Output latency: [0-9.-]+ ms \\(([0-9.-]+) samples\\)")))
            << result.output;
        EXPECT_NEAR (std::stod (found[1]), double (delay), 1.0) << result.output;
        EXPECT_NE (result.output.find ("Set Quaverline Sync's Offset to -"), std::string::npos) << result.output;
    }
}

TEST (JackCalibration, SaysSoWhenNoPulseComesBack)
{
    const JackTestServer server ("no-calibration", 48000, int (period));
    Loop loop (server, 100, 0.0f);
    ASSERT_TRUE (loop.isOpen()) << "no JACK server: see " << JackTestServer::logPath ("jackd");

    const auto result = calibrate ("loop:in", "loop:out");
    EXPECT_EQ (result.exitStatus, 1);
    EXPECT_NE (result.output.find ("no pulse came back on loop:out: check the cable and the input level"),
               std::string::npos)
        << result.output;
}

} // namespace quaverline::test
