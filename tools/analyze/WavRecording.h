#pragma once

#include "tools/pulses/RecordingSource.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string>

namespace quaverline
{

/** A recording opened from WAV data, to be read in blocks, or what is wrong with it. */
struct OpenedRecording
{
    std::unique_ptr<RecordingSource> recording;
    std::string error; // names the file as path
};

/** Opens WAV data of any content: what its header claims is checked before
    anything is read, and no more samples are read than the data holds.
*/
OpenedRecording openWavRecording (std::unique_ptr<juce::InputStream> stream, const std::string& path);

/** The same for a file, its path taken from the working folder. */
OpenedRecording openWavFile (const std::string& path);

} // namespace quaverline
