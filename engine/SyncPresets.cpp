/*
 * Builds a fixed list of named presets and looks them up by name. Each preset is a full array of
 * plain values, made from the defaults with a few parameters changed. The list is made once, on
 * the first call to all(), and find returns an index into it.
 */
#include "engine/SyncPresets.h"

#include "engine/SameIgnoringCase.h"

#include <algorithm>

namespace quaverline::syncPresets
{

namespace
{
using namespace syncParameters;

/** The index of a resolution among the Resolution choices. */
float resolutionChoice (int ppqn)
{
    // Each resolution passed here is in the list, so this is its choice index; 24 gives 5.
    return float (std::find (resolutions.begin(), resolutions.end(), ppqn) - resolutions.begin());
}

/** Square pulses at full level, as gear with a clock input expects. */
PlainValues square (int ppqn, float widthMs)
{
    auto values = defaults();
    values[resolution] = resolutionChoice (ppqn);
    values[shape] = float (SyncShape::square);
    values[width] = widthMs;
    values[level] = 0.0f;
    return values;
}

PlainValues withRight (PlainValues values, SyncRightOutput output)
{
    values[right] = float (output);
    return values;
}

std::vector<Preset> makePresets()
{
    // Two clocks: 24 PPQN on the left, and Clock 2 on the right at 2 PPQN, choice 1.
    auto twoDevices = withRight (square (24, 5.0f), SyncRightOutput::clock2);
    twoDevices[resolution2] = resolutionChoice (2);

    return {
        { "Default", defaults() },
        { "DIN sync: 24 PPQN + run", withRight (square (24, 5.0f), SyncRightOutput::run) },
        { "Sync jack: 2 PPQN 10 ms", square (2, 10.0f) },
        { "Modular: 4 PPQN + reset", withRight (square (4, 5.0f), SyncRightOutput::bar) },
        { "Modular: 1 PPQN + reset", withRight (square (1, 5.0f), SyncRightOutput::bar) },
        { "2 devices: 24 + 2 PPQN", twoDevices },
        { "High rates: 24 PPQN 5ms", square (24, 5.0f) },
    };
}
} // namespace

const std::vector<Preset>& all()
{
    static const auto presets = makePresets();
    return presets;
}

std::optional<size_t> find (const std::string& name)
{
    // Names match ignoring case, and the first match wins.
    for (size_t index = 0; index < all().size(); ++index)
        if (sameIgnoringCase (all()[index].name, name))
            return index;

    return std::nullopt;
}

} // namespace quaverline::syncPresets
