#pragma once

#include <algorithm>
#include <cctype>
#include <string>

namespace quaverline
{

/** Whether two texts are the same, ASCII letters in either case: how typed
    names of choices and presets are matched.
*/
inline bool sameIgnoringCase (const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal (a.begin(),
                       a.end(),
                       b.begin(),
                       [] (char x, char y)
                       { return std::tolower ((unsigned char) x) == std::tolower ((unsigned char) y); });
}

} // namespace quaverline
