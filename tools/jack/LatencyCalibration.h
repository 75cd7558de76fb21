#pragma once

#include "tools/jack/JackOptions.h"
#include "tools/jack/JackPorts.h"
#include "tools/pulses/RoundTrip.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quaverline
{

/** What a latency calibration found, in samples at the server's rate. */
struct LatencyMeasurement
{
    double sampleRate = 0.0;
    std::optional<RoundTrip> roundTrip; // none: no pulse came back
    jack_nframes_t inputLatency = 0;    // JACK's capture latency of the input read
    jack_nframes_t outputLatencyByJack = 0;

    /** The round trip less the input's latency: how late a pulse leaves the output. */
    double outputLatency() const noexcept { return roundTrip ? roundTrip->meanSamples - double (inputLatency) : 0.0; }
};

/** quaverline-jack --calibrate: a client that sends CalibrationPulses on one
    port to the output named, records the input named on another, and measures
    how far the pulses come back. The process callback only writes the pulses
    and copies the input into memory set aside before it starts.
*/
class LatencyCalibration
{
public:
    /** Opens the client, or says why it cannot. */
    static std::unique_ptr<LatencyCalibration> open (const JackOptions& options, std::string& error);

    /** Sends the pulses and records them: the measurement, or the message of what failed. */
    std::optional<LatencyMeasurement> run (std::string& error);

    LatencyCalibration (const JackOptions& optionsToUse, JackClientHandle clientToUse);

private:
    static int process (jack_nframes_t numFrames, void* self) noexcept;

    const JackOptions options;
    jack_port_t* output = nullptr;
    jack_port_t* input = nullptr;
    double sampleRate = 0.0;
    CalibrationPulses pulses;
    std::vector<float> recorded;
    std::atomic<bool> sending { false };
    std::atomic<int64_t> framesDone { 0 };

    // Last, so that it closes (and stops calling back) before the rest goes.
    JackClientHandle client;
};

/** The report of a measurement, as quaverline-jack prints it. */
std::string describe (const LatencyMeasurement& measurement, const std::string& inputName);

} // namespace quaverline
