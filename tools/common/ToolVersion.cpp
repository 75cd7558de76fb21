/*
 * Builds the text a tool prints for its version, from the tool's name and the release macro.
 */
#include "tools/common/ToolVersion.h"

namespace quaverline
{

std::string toolVersion (const std::string& tool)
{
    // The macro sits between string literals, so it joins them at compile time; only the tool's
    // name is added at run time, and the text ends in a newline.
    return tool + " (Quaverline) " QUAVERLINE_RELEASE_VERSION "\n"
                  "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                  "This is free software: you are free to change and redistribute it.\n"
                  "There is NO WARRANTY, to the extent permitted by law.\n";
}

} // namespace quaverline
