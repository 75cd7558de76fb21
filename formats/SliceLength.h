#pragma once

#include <algorithm>
#include <cstdint>

/** How long a block JUCE's wrappers render at once. A wrapper takes memory for
    the maximum block length a host announces, which may be absurd; every
    format layer prepares it for at most the maximum here (or the fallback,
    where a host announces no usable maximum) and hands longer blocks over in
    slices of that length.
*/
namespace quaverline::sliceLength
{
inline constexpr int32_t maximum = 8192;
inline constexpr int32_t fallback = 1024;

/** The slice length for the maximum block length a host announced. */
constexpr int32_t forAnnounced (int64_t announcedMaximum) noexcept
{
    return announcedMaximum > 0 ? static_cast<int32_t> (std::min<int64_t> (announcedMaximum, maximum)) : fallback;
}
} // namespace quaverline::sliceLength
