#pragma once

#include "engine/SyncSettings.h"
#include "engine/TransportState.h"

#include <cstdint>
#include <random>
#include <vector>

namespace quaverline::test
{

/** One block as a host hands it over. */
struct Block
{
    int numSamples;
    TransportState transport;
};

/** A sequence of blocks on one instance of each renderer. */
struct Scenario
{
    double sampleRate = 48000.0;
    uint8_t timeSignatureIndex = 6;
    std::vector<Block> blocks;
};

/** A random host: block sizes, tempo changes, jumps and loops, stops. */
Scenario randomScenario (std::mt19937_64& random);

/** Where Quaverline Sync's right output goes: a buffer of its own, nowhere,
    or the left output's buffer.
*/
enum class RightBuffer
{
    own,
    none,
    left
};

/** One block of Quaverline Sync: the host's report and the settings. */
struct SyncBlockCase
{
    int numSamples;
    SyncTransport host;
    SyncSettings settings;
};

struct SyncScenario
{
    double sampleRate = 48000.0;
    RightBuffer right = RightBuffer::own;
    std::vector<SyncBlockCase> blocks;
};

/** A random host as randomScenario's, with random settings that now and then
    change between blocks, and bar starts and meters true, missing or absurd.
*/
SyncScenario randomSyncScenario (std::mt19937_64& random);

/** How many random scenarios a sweep runs: QUAVERLINE_SWEEP_SCENARIOS, else
    100,000 (10,000 under the sanitizers).
*/
int sweepScenarios();

} // namespace quaverline::test
