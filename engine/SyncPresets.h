#pragma once

#include "engine/SyncParameters.h"

#include <optional>
#include <string>
#include <vector>

namespace quaverline::syncPresets
{

/** A setting for a kind of gear: a name that says both (in at most 23
    characters, which VST 2.4 hosts show whole), and every parameter's plain
    value. The first is the plug-in's defaults.
*/
struct Preset
{
    std::string name;
    syncParameters::PlainValues values;
};

const std::vector<Preset>& all();

/** The preset of that name (case does not matter); nothing for none. */
std::optional<size_t> find (const std::string& name);

} // namespace quaverline::syncPresets
