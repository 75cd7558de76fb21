#pragma once

#include <algorithm>
#include <vector>

namespace quaverline
{

/** The middle value (the upper of the two middle ones); the values must not be empty. */
inline double median (std::vector<double> values)
{
    auto middle = values.begin() + std::ptrdiff_t (values.size() / 2);
    std::nth_element (values.begin(), middle, values.end());
    return *middle;
}

} // namespace quaverline
