#pragma once

#include <string>

namespace quaverline
{

/** What a tool prints for --version: its name, the release it came with, and
    its licence.
*/
std::string toolVersion (const std::string& tool);

} // namespace quaverline
