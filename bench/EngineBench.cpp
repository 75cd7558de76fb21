// The engines on their own at 512-sample blocks: Quaverline's renderer on one
// channel, beside memcpyFloor/1, and Quaverline Sync's on both its outputs,
// stopped and counting with three kinds of settings, beside memcpyFloor/2
// (the same output as a plain copy).

#include "engine/ClockRenderer.h"
#include "engine/MusicalTime.h"
#include "engine/SyncClockRenderer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using namespace quaverline;

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

void setCounters (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["time_per_sample"] = benchmark::Counter (
        double (blockSize), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void classicEngine (benchmark::State& state)
{
    ClockRenderer renderer;
    renderer.setSampleRate (sampleRate);
    std::vector<float> output (blockSize);
    const TransportState transport { true, 120.0, 0.0 };

    for (auto _ : state)
    {
        renderer.render (output.data(), blockSize, transport, 6);
        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
    }

    setCounters (state);
}

/** Quaverline Sync's engine on both outputs, with a transport that rolls on
    from block to block, so that pulses fall everywhere in the blocks.
*/
void syncEngine (benchmark::State& state, SyncSettings settings, bool running)
{
    SyncClockRenderer renderer;
    renderer.setSampleRate (sampleRate);
    std::vector<float> left (blockSize), right (blockSize);
    SyncTransport host { { running, 120.0, 0.0 }, true, 0.0, 4, 4 };
    const double blockLength = musicalTime::quarterNotesIn (blockSize, 120.0, sampleRate);

    for (auto _ : state)
    {
        renderer.render (left.data(), right.data(), blockSize, host, settings);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        benchmark::ClobberMemory();

        // Back to the start after 1024 bars, a jump the clock follows as a loop.
        host.transport.ppqPosition += blockLength;
        if (host.transport.ppqPosition >= 4096.0)
            host.transport.ppqPosition -= 4096.0;

        host.barStartPosition = std::floor (host.transport.ppqPosition / 4.0) * 4.0;
    }

    setCounters (state);
}

SyncSettings classicSettings()
{
    SyncSettings settings;
    settings.barIndex = 6;
    return settings;
}

SyncSettings squareWithRun()
{
    SyncSettings settings;
    settings.pulsesPerQuarterNote = 4;
    settings.shape = SyncShape::square;
    settings.right = SyncRightOutput::run;
    return settings;
}

SyncSettings earlier()
{
    SyncSettings settings;
    settings.offsetMs = -10.0;
    return settings;
}

SyncSettings swung()
{
    auto settings = classicSettings();
    settings.swingPercent = 62.0;
    return settings;
}

SyncSettings twoDevices()
{
    auto settings = classicSettings();
    settings.right = SyncRightOutput::clock2;
    return settings;
}
} // namespace

BENCHMARK (classicEngine);
BENCHMARK_CAPTURE (syncEngine, stopped, SyncSettings {}, false);
BENCHMARK_CAPTURE (syncEngine, classic24Ppqn, classicSettings(), true);
BENCHMARK_CAPTURE (syncEngine, square4PpqnWithRun, squareWithRun(), true);
BENCHMARK_CAPTURE (syncEngine, negativeOffset, earlier(), true);
BENCHMARK_CAPTURE (syncEngine, swing62Percent, swung(), true);
BENCHMARK_CAPTURE (syncEngine, clock2At2Ppqn, twoDevices(), true);
