// Quaverline Sync's LV2 build loaded as hosts load it: the clock rendered with
// a setting other than the default, sample for sample what the engine renders;
// states that JUCE cannot parse safely.

#include "tests/hosts/SyncReference.h"
#include "tests/support/HostileBytes.h"
#include "tests/support/Lv2Host.h"

#include <gtest/gtest.h>

namespace quaverline::test
{

// The block size and rate are the LV2 host's, the same as the reference's.
using syncReference::atFourPpqn;
using syncReference::engineSignal;

TEST_F (Lv2HostFixture, SyncRendersTheEngineSignalAtFourPpqn)
{
    // As Ardour plays from frame 0, the host sets Resolution to its third choice.
    std::vector<float> signal;

    for (int block = 0; block < 40; ++block)
    {
        const auto samples = block == 0 ? run (0, ParameterValue { "resolution", 2.0f }) : run (std::nullopt);
        signal.insert (signal.end(), samples.begin(), samples.end());
    }

    EXPECT_EQ (signal, engineSignal (atFourPpqn(), 40));
}

TEST_F (Lv2HostFixture, SyncStatesJuceCannotParseChangeNothing)
{
    const auto saved = save();
    ASSERT_EQ (saved.size(), 1u);

    for (const auto& bytes : hostileBytes::brokenXmlStates())
    {
        auto broken = saved;
        broken.begin()->second.value = juceBase64 (bytes);
        restore (broken);
    }

    EXPECT_EQ (save(), saved);
}

} // namespace quaverline::test
