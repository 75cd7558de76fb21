/*
 * Measures the output latency by sending calibration pulses out of one port and recording them on
 * another, with a cable looped between the two. open registers the two ports and sizes the
 * recording to the pulse sequence. run activates the client and connects it, then sets sending so
 * the process callback starts writing pulses and recording. It waits until framesDone reaches the
 * sequence's length, then measures the round trip. The atomics sending and framesDone are the
 * handoff between the main thread and JACK's process thread. describe turns the result into text.
 */
#include "tools/jack/LatencyCalibration.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace quaverline
{

LatencyCalibration::LatencyCalibration (const JackOptions& optionsToUse, JackClientHandle clientToUse)
    : options (optionsToUse)
    , client (std::move (clientToUse))
{
}

std::unique_ptr<LatencyCalibration> LatencyCalibration::open (const JackOptions& options, std::string& error)
{
    auto client = openJackClient (options.clientName, error);

    if (client == nullptr)
        return nullptr;

    auto self = std::make_unique<LatencyCalibration> (options, std::move (client));
    auto* jack = self->client.get();
    self->output = jack_port_register (jack, "calibrate_out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    self->input = jack_port_register (jack, "calibrate_in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);

    if (self->output == nullptr || self->input == nullptr)
    {
        error = "the JACK server refused the ports calibrate_out and calibrate_in";
        return nullptr;
    }

    self->sampleRate = double (jack_get_sample_rate (jack));
    self->pulses = CalibrationPulses::at (self->sampleRate);
    // The recording holds one sample per frame of the pulse sequence, so process can index it by
    // the count of frames done.
    self->recorded.assign (size_t (self->pulses.length()), 0.0f);
    // self's address goes to JACK as arg, and process casts it back.
    jack_set_process_callback (jack, process, self.get());
    return self;
}

std::optional<LatencyMeasurement> LatencyCalibration::run (std::string& error)
{
    auto* jack = client.get();

    if (jack_activate (jack) != 0)
    {
        error = "the JACK server did not activate the client";
        return std::nullopt;
    }

    // Recording starts with the first cycle after both connections stand.
    error = connectToAudioPort (jack, output, options.connections.front());

    if (error.empty())
        error = connectToAudioPort (jack, input, options.calibrationInput);

    if (! error.empty())
        return std::nullopt;

    // The release store pairs with process's acquire load, so the callback starts sending only
    // after both connections stand.
    sending.store (true, std::memory_order_release);
    // The deadline allows the sequence's own duration plus 5 s; for example, a 48000-frame
    // sequence at 48 kHz gets 6 s.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double> (double (pulses.length()) / sampleRate + 5.0);

    while (framesDone.load (std::memory_order_acquire) < pulses.length())
    {
        if (std::chrono::steady_clock::now() > deadline)
        {
            error = "the JACK server stopped calling the client before the pulses were sent";
            return std::nullopt;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }

    // Deactivating first stops the callback from writing to recorded while measureRoundTrip reads
    // it.
    jack_deactivate (jack);

    LatencyMeasurement measurement;
    measurement.sampleRate = sampleRate;
    measurement.roundTrip = measureRoundTrip (pulses, recorded, sampleRate);
    jack_latency_range_t range {};
    // JACK's capture latency for the input is kept, along with JACK's own figure for the output,
    // so the two can be compared.
    jack_port_get_latency_range (input, JackCaptureLatency, &range);
    measurement.inputLatency = range.max;
    jack_port_get_latency_range (output, JackPlaybackLatency, &range);
    measurement.outputLatencyByJack = range.max;
    return measurement;
}

int LatencyCalibration::process (jack_nframes_t numFrames, void* arg) noexcept
{
    auto& self = *static_cast<LatencyCalibration*> (arg);
    auto* out = static_cast<float*> (jack_port_get_buffer (self.output, numFrames));
    const auto* in = static_cast<const float*> (jack_port_get_buffer (self.input, numFrames));
    if (out == nullptr || in == nullptr)
        return 0;

    // Silence until the main thread has made the connections.
    if (! self.sending.load (std::memory_order_acquire))
    {
        std::fill_n (out, numFrames, 0.0f);
        return 0;
    }

    // A relaxed load is enough because only this callback writes framesDone.
    const auto done = self.framesDone.load (std::memory_order_relaxed);
    const auto length = self.pulses.length();

    for (jack_nframes_t i = 0; i < numFrames; ++i)
    {
        // Frames past the sequence's length are still fed to sampleAt but are not recorded.
        const auto n = done + int64_t (i);
        out[i] = self.pulses.sampleAt (n);

        if (n < length)
            self.recorded[size_t (n)] = in[i];
    }

    // Clamping at the length lets run's wait loop end. The release store makes the recorded
    // samples visible to run.
    self.framesDone.store (std::min (done + int64_t (numFrames), length), std::memory_order_release);
    return 0;
}

std::string describe (const LatencyMeasurement& measurement, const std::string& inputName)
{
    if (! measurement.roundTrip)
        return "no pulse came back on " + inputName + ": check the cable and the input level\n";

    const auto& trip = *measurement.roundTrip;
    // For example, 96 samples at 48 kHz is 2 ms.
    const auto ms = [&] (double samples) { return 1000.0 * samples / measurement.sampleRate; };
    const double output = measurement.outputLatency();
    char text[1024];
    std::snprintf (text,
                   sizeof (text),
                   "Round trip: %.3f ms (%.1f samples), from %.1f to %.1f samples over %zu pulses\n"
                   "Input latency (JACK's, of %s): %.3f ms (%u samples)\n"
                   "Output latency: %.3f ms (%.1f samples); JACK reports %u samples for the output\n"
                   "Set Quaverline Sync's Offset to %.1f ms.\n",
                   ms (trip.meanSamples),
                   trip.meanSamples,
                   trip.minSamples,
                   trip.maxSamples,
                   trip.pulses,
                   inputName.c_str(),
                   ms (double (measurement.inputLatency)),
                   unsigned (measurement.inputLatency),
                   ms (output),
                   output,
                   unsigned (measurement.outputLatencyByJack),
                   std::clamp (-ms (output), -100.0, 100.0));
    return text;
}

} // namespace quaverline
