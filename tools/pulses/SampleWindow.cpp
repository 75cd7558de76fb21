/*
 * Keeps one moving stretch of a streamed signal: each block first drops kept samples before
 * `from`, then appends the block's part up to `to`.
 */
#include "tools/pulses/SampleWindow.h"

#include <algorithm>

namespace quaverline
{

void SampleWindow::keep (const float* block, int64_t blockStart, int64_t length, int64_t from, int64_t to)
{
    if (from > start)
    {
        const auto drop = std::min<int64_t> (from - start, int64_t (samples.size()));
        samples.erase (samples.begin(), samples.begin() + drop);
        start += drop;
    }

    if (samples.empty())
        start = std::max (from, blockStart);

    // A window that stopped short of this block has ended.
    const auto first = start + int64_t (samples.size());

    // A gap would follow the kept samples, so nothing is appended.
    if (first < blockStart)
        return;

    const auto last = std::min (blockStart + length, to);

    if (first < last)
        samples.insert (samples.end(), block + (first - blockStart), block + (last - blockStart));
}

} // namespace quaverline
