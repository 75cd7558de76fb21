#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quaverline
{

/** A recording's samples, handed over block by block from the start, as often
    as asked: the analysis passes over a recording twice instead of holding it
    whole, so that an hour of it takes no more memory than a minute.
*/
class RecordingSource
{
public:
    virtual ~RecordingSource() = default;

    virtual double getSampleRate() const = 0;
    virtual int getNumChannels() const = 0;
    virtual int64_t getNumFrames() const = 0;

    /** One block: a pointer to each channel's samples, and their number. */
    using BlockUser = std::function<void (const float* const* channels, int64_t length)>;

    /** Hands every block over in order; false if the recording could not be
        read to its end.
    */
    virtual bool forEachBlock (const BlockUser& use) = 0;
};

/** A recording held in memory: its channels and sample rate. */
struct Recording
{
    double sampleRate = 0.0;
    std::vector<std::vector<float>> channels;
};

/** A recording in memory as a source, in blocks of the given length. */
class RecordingInMemory final : public RecordingSource
{
public:
    explicit RecordingInMemory (const Recording& recordingToRead, int64_t blockLength = 65536);

    double getSampleRate() const override { return recording.sampleRate; }
    int getNumChannels() const override { return int (recording.channels.size()); }
    int64_t getNumFrames() const override;
    bool forEachBlock (const BlockUser& use) override;

private:
    const Recording& recording;
    int64_t blockLength;
};

} // namespace quaverline
