#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quaverline
{

/** A stretch of a signal that comes block by block: the samples from a first
    one that only moves on to an end. What falls before the first is let go,
    so that a window over an hour-long signal holds no more than it shows.
*/
class SampleWindow
{
public:
    /** Keeps what a block (its first sample's number blockStart) holds of
        the samples from `from` up to `to`, which ends the window once a block
        has gone past it.
    */
    void keep (const float* block, int64_t blockStart, int64_t length, int64_t from, int64_t to);

    int64_t getStart() const noexcept { return start; }
    const std::vector<float>& getSamples() const noexcept { return samples; }
    std::vector<float> release() noexcept { return std::move (samples); }

    /** The sample at index; 0 where none is kept. */
    float at (int64_t index) const noexcept
    {
        return index >= start && index - start < int64_t (samples.size()) ? samples[std::size_t (index - start)] : 0.0f;
    }

private:
    int64_t start = 0;
    std::vector<float> samples;
};

} // namespace quaverline
