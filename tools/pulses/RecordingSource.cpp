/*
 * Serves a recording held in memory as a source, handing over pointers into each channel's own
 * storage, block by block.
 */
#include "tools/pulses/RecordingSource.h"

#include <algorithm>

namespace quaverline
{

RecordingInMemory::RecordingInMemory (const Recording& recordingToRead, int64_t length)
    : recording (recordingToRead)
    , blockLength (std::max<int64_t> (1, length))
{
}

int64_t RecordingInMemory::getNumFrames() const
{
    // Channels of different lengths are read as far as all of them go.
    if (recording.channels.empty())
        return 0;

    auto shortest = recording.channels.front().size();

    for (const auto& channel : recording.channels)
        shortest = std::min (shortest, channel.size());

    return int64_t (shortest);
}

bool RecordingInMemory::forEachBlock (const BlockUser& use)
{
    std::vector<const float*> channels (recording.channels.size());
    const auto numFrames = getNumFrames();

    // The last block is shorter: 150000 frames in blocks of 65536 come as 65536, 65536 and 18928.
    // The constructor keeps blockLength at least 1, so the loop ends.
    for (int64_t done = 0; done < numFrames; done += blockLength)
    {
        for (size_t channel = 0; channel < channels.size(); ++channel)
            channels[channel] = recording.channels[channel].data() + done;

        use (channels.data(), std::min (blockLength, numFrames - done));
    }

    // This source always reports the recording as read to its end.
    return true;
}

} // namespace quaverline
