/*
 * Bridges an AAX host to one Quaverline processor. The object owns that processor, serves as its
 * play head and listens to its changes. EffectInit reads the sample rate, matches the processor's
 * buses to the host's stem formats and prepares it. It then publishes the bypass and one AAX
 * parameter per processor parameter. The host's real-time callback reaches process through
 * algorithmProcessFunction, using the instance pointer that ResetFieldData wrote into each
 * context. Values and gestures flow both ways between the published parameters and the processor,
 * and state travels as one chunk saved per thread between GetChunkSize and GetChunk.
 */
#include "formats/aax/AaxParametersObject.h"

#include "formats/aax/AaxParameterRules.h"
#include "plugin/PluginFactory.h"
#include "plugin/identity/FourCharCode.h"

#include "AAX_CBinaryDisplayDelegate.h"
#include "AAX_CBinaryTaperDelegate.h"
#include "AAX_CLinearTaperDelegate.h"
#include "AAX_CNumberDisplayDelegate.h"
#include "AAX_CParameter.h"
#include "AAX_CString.h"

#include <cstring>

namespace quaverline::aax
{

namespace
{
// The AAX transport counts 960000 ticks a quarter note.
constexpr double transportTicksPerQuarterNote = 960000.0;
// The processor's state chunk, as JUCE's AAX plug-ins name it.
constexpr AAX_CTypeID stateChunkID = fourCharCode ("juce");
// GetChunk before GetChunkSize on the same thread: not an error as such, so positive.
constexpr AAX_Result chunkNotPrepared = 20700;
// An inverted parameter's orientation, on every kind of control.
constexpr AAX_EParameterOrientation invertedOrientation =
    AAX_eParameterOrientation_RightMinLeftMax | AAX_eParameterOrientation_TopMinBottomMax |
    AAX_eParameterOrientation_RotarySingleDotMode | AAX_eParameterOrientation_RotaryRightMinLeftMax;
// Output channels beyond this count are not handed to the processor.
constexpr int maximumChannels = 31;
// Reserved in preparePlugin so that filling the MIDI buffer in process does not need to grow it.
constexpr size_t midiBufferBytes = 2048;

/** The processor made as the AAX wrapper makes it. */
std::unique_ptr<QuaverlineAudioProcessor> createProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    // Ownership moves from the factory's pointer to the typed one; a processor of another class
    // would come back empty.
    return std::unique_ptr<QuaverlineAudioProcessor> (dynamic_cast<QuaverlineAudioProcessor*> (created.release()));
}

/** A stem's channels as a layout of discrete channels; empty for none and for
    a count with no stem format.
*/
juce::AudioChannelSet layoutForStem (AAX_EStemFormat format)
{
    // The INT32_MAX marker is read as zero channels, so it gives an empty, disabled set just as
    // None does. preparePlugin tells the two apart by the stem value.
    const int channels = format == AAX_eStemFormat_INT32_MAX ? 0 : AAX_STEM_FORMAT_CHANNEL_COUNT (format);
    return juce::AudioChannelSet::discreteChannels (channels);
}

/** The host's time-code rate as a frame rate, and the frames per second by
    which the time-code offset becomes the edit origin.
*/
struct TimeCode
{
    juce::Optional<juce::AudioPlayHead::FrameRate> frameRate;
    // Used as the divisor for the edit origin; it stays 24 when the rate is undeclared or unknown.
    double framesPerSecond = 24.0;
};

TimeCode timeCodeForRate (AAX_EFrameRate rate)
{
    using FrameRate = juce::AudioPlayHead::FrameRate;

    switch (rate)
    {
        case AAX_eFrameRate_24Frame:
            return { FrameRate().withBaseRate (24), 24.0 };
        case AAX_eFrameRate_25Frame:
            return { FrameRate().withBaseRate (25), 25.0 };
        case AAX_eFrameRate_2997NonDrop:
            // The pulled-down 30 fps rates count 30000/1001 frames a second, so an offset in
            // frames converts at 29.97 rather than 30.
            return { FrameRate().withBaseRate (30).withPullDown(), 29.97002997 };
        case AAX_eFrameRate_2997DropFrame:
            return { FrameRate().withBaseRate (30).withPullDown().withDrop(), 29.97002997 };
        case AAX_eFrameRate_30NonDrop:
            return { FrameRate().withBaseRate (30), 30.0 };
        case AAX_eFrameRate_30DropFrame:
            return { FrameRate().withBaseRate (30).withDrop(), 30.0 };
        case AAX_eFrameRate_23976:
            return { FrameRate().withBaseRate (24), 23.976 };
        // An undeclared or unknown rate gives no frame rate and the default 24 frames a second.
        case AAX_eFrameRate_Undeclared:
        default:
            return {};
    }
}
} // namespace

AaxParametersObject::AaxParametersObject()
    : pluginInstance (createProcessor())
{
    // The processor reads its position from getPosition below, and its parameter and gesture
    // changes arrive at the listener callbacks at the end of this file.
    pluginInstance->setPlayHead (this);
    pluginInstance->addListener (this);
}

AaxParametersObject::~AaxParametersObject()
{
    pluginInstance->removeListener (this);
}

bool AaxParametersObject::isMasterBypass (AAX_CParamID id) noexcept
{
    // A null ID is never the bypass, so strcmp is reached only with a real string.
    return id != nullptr && std::strcmp (id, cDefaultMasterBypassID) == 0;
}

AAX_IEffectParameters* AaxParametersObject::create()
{
    return std::make_unique<AaxParametersObject>().release();
}

//==============================================================================
AAX_Result AaxParametersObject::EffectInit()
{
    // The rate must be read before preparePlugin, which prepares the processor with it.
    if (auto* controller = Controller())
        controller->GetSampleRate (&sampleRate);

    if (const auto prepared = preparePlugin(); prepared != AAX_SUCCESS)
        return prepared;

    publishParameters();
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::preparePlugin()
{
    auto inputStem = AAX_eStemFormat_None;
    auto outputStem = AAX_eStemFormat_None;

    if (auto* controller = Controller())
    {
        controller->GetInputStemFormat (&inputStem);
        controller->GetOutputStemFormat (&outputStem);
    }

    const auto inputLayout = layoutForStem (inputStem);
    const auto outputLayout = layoutForStem (outputStem);

    // A stem the host named that has no channel count is refused. None on either side means no
    // channels and is allowed.
    if ((inputLayout.isDisabled() && inputStem != AAX_eStemFormat_None) ||
        (outputLayout.isDisabled() && outputStem != AAX_eStemFormat_None))
        return AAX_ERROR_UNIMPLEMENTED;

    auto& processor = *pluginInstance;
    auto layouts = processor.getBusesLayout();
    const auto hasInput = ! layouts.inputBuses.isEmpty();

    // Only bus 0 of each side follows the host's stems; any further buses keep their current
    // layouts.
    if (hasInput)
        layouts.inputBuses.getReference (0) = inputLayout;

    if (! layouts.outputBuses.isEmpty())
        layouts.outputBuses.getReference (0) = outputLayout;

    processor.setBusesLayout (layouts);

    // setBusesLayout may refuse or alter the request, so the result is read back. If bus 0 on
    // either side did not take the host's layout, preparation fails.
    if ((hasInput && processor.getChannelLayoutOfBus (true, 0) != inputLayout) ||
        (processor.getBusCount (false) > 0 && processor.getChannelLayoutOfBus (false, 0) != outputLayout))
        return AAX_ERROR_UNIMPLEMENTED;

    processor.setRateAndBufferSizeDetails (sampleRate, maxBufferSize);
    // The processor is prepared with the last block length that process recorded, and
    // maxBufferSize is brought down to it. process prepares again once a longer block arrives.
    processor.prepareToPlay (sampleRate, lastBufferSize);
    maxBufferSize = lastBufferSize;

    // Room for the MIDI of a callback, so that taking it allocates nothing on
    // the audio thread.
    midiBuffer.ensureSize (midiBufferBytes);

    // The host learns the processor's latency each time the plug-in is prepared.
    if (auto* controller = Controller())
        controller->SetSignalLatency (processor.getLatencySamples());

    return AAX_SUCCESS;
}

void AaxParametersObject::publishParameters()
{
    // The parameter manager takes ownership of what it is given.
    auto bypass = std::make_unique<AAX_CParameter<bool>> (cDefaultMasterBypassID,
                                                          AAX_CString (masterBypassName),
                                                          false,
                                                          AAX_CBinaryTaperDelegate<bool>(),
                                                          AAX_CBinaryDisplayDelegate<bool> ("bypass", "on"),
                                                          true);
    bypass->SetNumberOfSteps (2);
    bypass->SetType (AAX_eParameterType_Discrete);
    mParameterManager.AddParameter (bypass.release());
    // Registering the bypass with the packet dispatcher sends its value to the component's bypass
    // field, which algorithmProcessFunction reads as each block's bypass.
    mPacketDispatcher.RegisterPacket (cDefaultMasterBypassID, bypassField);

    for (int i = 0; i < pluginInstance->getNumParameters(); ++i)
    {
        const auto& parameter = *pluginInstance->getParameters()[i];
        const auto steps = parameter.getNumSteps();
        // Each processor parameter is published under an ID made from its number, with a name of
        // at most 31 characters and the processor's default. The linear taper over 0 to 1 keeps
        // host values equal to the processor's normalised ones.
        auto published = std::make_unique<AAX_CParameter<float>> (parameterIdFromNumber (i).c_str(),
                                                                  AAX_CString (parameter.getName (31).toRawUTF8()),
                                                                  parameter.getDefaultValue(),
                                                                  AAX_CLinearTaperDelegate<float, 0>(),
                                                                  AAX_CNumberDisplayDelegate<float, 3>(),
                                                                  parameter.isAutomatable());
        published->AddShortenedName (AAX_CString (parameter.getName (4).toRawUTF8()));
        published->SetNumberOfSteps (static_cast<uint32_t> (steps));
        // More than 1000 steps counts as continuous. A parameter that keeps JUCE's default step
        // count of 0x7fffffff is continuous; one with three choices is discrete.
        published->SetType (steps > 1000 ? AAX_eParameterType_Continuous : AAX_eParameterType_Discrete);
        published->SetOrientation (parameter.isOrientationInverted() ? invertedOrientation
                                                                     : AAX_eParameterOrientation_Default);
        mParameterManager.AddParameter (published.release());
    }
}

AAX_Result AaxParametersObject::ResetFieldData (AAX_CFieldIndex fieldIndex, void* data, uint32_t dataSize) const
{
    // The SDK declares this const; the instance pointer and the preparation
    // it asks for are this object's own, as in JUCE's AAX wrapper.
    auto* self = const_cast<AaxParametersObject*> (this);

    if (fieldIndex == pluginInstanceField)
    {
        // Every pointer slot in the field gets this object, so each algorithm context's
        // pluginInstance leads back here.
        auto* slots = static_cast<AaxParametersObject**> (data);

        for (uint32_t i = 0; data != nullptr && i < dataSize / sizeof (AaxParametersObject*); ++i)
            slots[i] = self;

        return AAX_SUCCESS;
    }

    if (fieldIndex == preparedFlagField)
    {
        // Resetting the prepared flag is the point at which the processor is prepared again for
        // the host's current stems and rate.
        self->preparePlugin();
        auto* flags = static_cast<int32_t*> (data);

        for (uint32_t i = 0; data != nullptr && i < dataSize / sizeof (int32_t); ++i)
            flags[i] = 1;

        return AAX_SUCCESS;
    }

    // Fields other than these two are left to the base class.
    return AAX_CEffectParameters::ResetFieldData (fieldIndex, data, dataSize);
}

//==============================================================================
void AaxParametersObject::algorithmProcessFunction (void* const instancesBegin[], const void* instancesEnd)
{
    // The host passes a range of context pointers, one per instance in this call. Each context
    // reaches its own parameters object through the pointer that ResetFieldData stored.
    for (auto* const* walk = instancesBegin; walk < instancesEnd; ++walk)
    {
        const auto& context = *static_cast<const AlgorithmContext*> (*walk);
        auto* instance = *context.pluginInstance;
        instance->process (context.outputChannels, *context.bufferSize, *context.bypass != 0, context.midiNodeIn);
    }
}

void AaxParametersObject::process (float* const* channels, int numSamples, bool bypassed, AAX_IMIDINode* midiNodeIn)
{
    auto& processor = *pluginInstance;
    const auto numChannels = juce::jmin (processor.getTotalNumOutputChannels(), maximumChannels);

    // Cleared on each block so that events from an earlier block are not played again.
    midiBuffer.clear();

    if (midiNodeIn != nullptr)
    {
        if (const auto* stream = midiNodeIn->GetNodeBuffer())
        {
            for (uint32_t i = 0; stream->mBuffer != nullptr && i < stream->mBufferSize; ++i)
            {
                const auto& packet = stream->mBuffer[i];
                // Timestamps are clamped into the block. With 256 samples a stamp of 300 lands on
                // 255, and an empty block puts every event at 0.
                const auto time =
                    juce::jlimit (0, juce::jmax (0, numSamples - 1), static_cast<int> (packet.mTimestamp));
                // The length is capped at the packet's data array, so a packet that claims more
                // bytes adds only what it holds.
                midiBuffer.addEvent (packet.mData,
                                     static_cast<int> (juce::jmin<uint32_t> (packet.mLength, sizeof (packet.mData))),
                                     time);
            }
        }
    }

    // Any change in length updates the processor's block size, but only a block longer than the
    // largest prepared one calls prepareToPlay again. 512 after 256 does; 128 after 512 does not.
    if (numSamples != lastBufferSize)
    {
        lastBufferSize = numSamples;
        processor.setRateAndBufferSizeDetails (sampleRate, numSamples);

        if (numSamples > maxBufferSize)
        {
            processor.prepareToPlay (sampleRate, numSamples);
            maxBufferSize = numSamples;
        }
    }

    // A bypassed block leaves the host's buffers as the host wrote them. (JUCE 7's
    // default processBlockBypassed clears the outputs, so it is not called.)
    if (bypassed || numSamples <= 0)
        return;

    // The buffer refers to the host's own channel pointers, so the processor works in place on the
    // host's output.
    juce::AudioBuffer<float> buffer (const_cast<float**> (channels), numChannels, numSamples);
    // The processor's callback lock is held for the whole block, so any code that takes the same
    // lock waits until the block is done.
    const juce::ScopedLock lock (processor.getCallbackLock());
    processor.processBlock (buffer, midiBuffer);
}

//==============================================================================
juce::Optional<juce::AudioPlayHead::PositionInfo> AaxParametersObject::getPosition() const
{
    // Defaults for every field, so a missing transport or a failed query still leaves a usable
    // position: 0 bpm, 4/4, sample 0.
    PositionInfo info;
    info.setBpm (0.0);
    info.setTimeSignature (TimeSignature { 4, 4 });
    info.setTimeInSamples (0);
    info.setIsLooping (false);
    info.setIsRecording (false);
    info.setPpqPositionOfLastBarStart (0.0);
    info.setEditOriginTime (0.0);

    auto* transport = Transport();

    if (transport == nullptr)
    {
        info.setIsPlaying (false);
        info.setTimeInSeconds (0.0);
        info.setPpqPosition (0.0);
        return info;
    }

    // When a query fails, the default set above stays.
    if (double bpm = 0.0; transport->GetCurrentTempo (&bpm) == AAX_SUCCESS)
        info.setBpm (bpm);

    if (int32_t numerator = 4, denominator = 4; transport->GetCurrentMeter (&numerator, &denominator) == AAX_SUCCESS)
        info.setTimeSignature (TimeSignature { numerator, denominator });

    bool isPlaying = false;

    if (transport->IsTransportPlaying (&isPlaying) != AAX_SUCCESS)
        isPlaying = false;

    info.setIsPlaying (isPlaying);

    int64_t samplePosition = 0;

    // When stopped, the position is the selection start if the host gives one. While playing, or
    // when it gives none, the current native sample location is used.
    if (isPlaying || transport->GetTimelineSelectionStartPosition (&samplePosition) != AAX_SUCCESS)
        transport->GetCurrentNativeSampleLocation (&samplePosition);

    info.setTimeInSamples (samplePosition);
    info.setTimeInSeconds (static_cast<double> (static_cast<float> (samplePosition) / sampleRate));

    int64_t ticks = 0;
    transport->GetCurrentTickPosition (&ticks);
    // Ticks become quarter notes: 1920000 ticks is a PPQ position of 2.0.
    info.setPpqPosition (static_cast<double> (ticks) / transportTicksPerQuarterNote);

    bool isLooping = false;
    int64_t loopStart = 0, loopEnd = 0;

    if (transport->GetCurrentLoopPosition (&isLooping, &loopStart, &loopEnd) == AAX_SUCCESS)
    {
        info.setIsLooping (isLooping);
        // The loop points are converted from ticks to quarter notes the same way as the position.
        info.setLoopPoints (LoopPoints { static_cast<double> (loopStart) / transportTicksPerQuarterNote,
                                         static_cast<double> (loopEnd) / transportTicksPerQuarterNote });
    }

    auto rate = AAX_eFrameRate_Undeclared;
    int32_t offset = 0;

    if (transport->GetTimeCodeInfo (&rate, &offset) == AAX_SUCCESS)
    {
        const auto timeCode = timeCodeForRate (rate);
        info.setFrameRate (timeCode.frameRate);
        // The time-code offset is in frames; dividing by frames per second gives seconds, so 90000
        // frames at 30 fps is an edit origin of 3000 s.
        info.setEditOriginTime (static_cast<double> (offset) / timeCode.framesPerSecond);
    }

    return info;
}

//==============================================================================
juce::AudioProcessorParameter* AaxParametersObject::processorParameter (int number) const
{
    // juce::Array's subscript returns null for a number outside the list, so callers check for
    // null rather than range.
    return pluginInstance->getParameters()[number];
}

// The IDs the face answers for: the bypass, the published parameters and the
// processor's parameter numbers. Any other ID is refused and changes nothing.
bool AaxParametersObject::isKnownId (AAX_CParamID id) const
{
    return isMasterBypass (id) || isNumericId (id) ||
           (id != nullptr && mParameterManager.GetParameterByID (id) != nullptr);
}

template <typename BypassText, typename ProcessorText>
AAX_Result AaxParametersObject::answerText (AAX_CParamID id,
                                            AAX_IString* text,
                                            BypassText&& bypassText,
                                            ProcessorText&& processorText) const
{
    if (text == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    // An unknown ID fails before any text is written.
    if (! isKnownId (id))
        return AAX_ERROR_INVALID_PARAMETER_ID;

    if (isMasterBypass (id))
    {
        text->Set (bypassText().c_str());
        return AAX_SUCCESS;
    }

    // A number the processor has no parameter for has no text.
    const auto* parameter = processorParameter (parameterNumberFromId (id));
    // A known ID whose number names no processor parameter gets an empty string.
    text->Set (parameter != nullptr ? processorText (*parameter).toRawUTF8() : "");
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::GetParameterName (AAX_CParamID id, AAX_IString* name) const
{
    return answerText (
        id,
        name,
        [] { return std::string (masterBypassName); },
        [] (const juce::AudioProcessorParameter& p) { return p.getName (31); });
}

AAX_Result
    AaxParametersObject::GetParameterNameOfLength (AAX_CParamID id, AAX_IString* name, int32_t maximumLength) const
{
    // A negative maximum length is raised to 0 before it reaches the processor parameter.
    return answerText (
        id,
        name,
        [=] { return bypassNameOfLength (maximumLength); },
        [=] (const juce::AudioProcessorParameter& p) { return p.getName (juce::jmax (0, maximumLength)); });
}

AAX_Result AaxParametersObject::GetParameterStringFromValue (AAX_CParamID id,
                                                             double value,
                                                             AAX_IString* text,
                                                             int32_t maximumLength) const
{
    // A processor parameter gives its current text; the asked value is not used.
    return answerText (
        id,
        text,
        [=] { return bypassText (value, maximumLength); },
        [=] (const juce::AudioProcessorParameter& p)
        { return p.getText (p.getValue(), juce::jmax (0, maximumLength)); });
}

AAX_Result
    AaxParametersObject::GetParameterValueFromString (AAX_CParamID id, double* value, const AAX_IString& text) const
{
    if (! isKnownId (id))
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // Only bypass text with somewhere to write it is parsed here. Every processor parameter, and a
    // null out pointer, go to the base class.
    if (! isMasterBypass (id) || value == nullptr)
        return AAX_CEffectParameters::GetParameterValueFromString (id, value, text);

    *value = bypassValueFromText (text.Get());
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::GetParameterNormalizedValue (AAX_CParamID id, double* value) const
{
    if (! isKnownId (id))
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // The bypass value comes from the published parameter in the base class. A processor parameter
    // is read live from the processor.
    if (isMasterBypass (id) || value == nullptr)
        return AAX_CEffectParameters::GetParameterNormalizedValue (id, value);

    *value = static_cast<double> (pluginInstance->getParameter (parameterNumberFromId (id)));
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::GetParameterDefaultNormalizedValue (AAX_CParamID id, double* value) const
{
    if (! isKnownId (id))
        return AAX_ERROR_INVALID_PARAMETER_ID;

    if (isMasterBypass (id) || value == nullptr)
        return AAX_CEffectParameters::GetParameterDefaultNormalizedValue (id, value);

    // A number without a processor parameter reports a default of 0.
    const auto* parameter = processorParameter (parameterNumberFromId (id));
    *value = parameter != nullptr ? static_cast<double> (parameter->getDefaultValue()) : 0.0;
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::UpdateParameterNormalizedValue (AAX_CParamID id, double value, AAX_EUpdateSource source)
{
    if (! isKnownId (id))
        return AAX_ERROR_INVALID_PARAMETER_ID;

    // The base class updates the published parameter first; the processor then gets the same
    // value, so host automation reaches both.
    const auto result = AAX_CEffectParameters::UpdateParameterNormalizedValue (id, value, source);

    if (! isMasterBypass (id))
        pluginInstance->setParameter (parameterNumberFromId (id), static_cast<float> (value));

    return result;
}

AAX_Result AaxParametersObject::SetParameterNormalizedValue (AAX_CParamID id, double value)
{
    if (! isKnownId (id))
        return AAX_ERROR_INVALID_PARAMETER_ID;

    if (isMasterBypass (id))
        return AAX_CEffectParameters::SetParameterNormalizedValue (id, value);

    // The published copy is set first, then the processor, which keeps the two in step when the
    // change starts from either side.
    if (auto* published = mParameterManager.GetParameterByID (id))
        published->SetNormalizedValue (static_cast<float> (value));

    pluginInstance->setParameter (parameterNumberFromId (id), static_cast<float> (value));
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::SetParameterNormalizedRelative (AAX_CParamID id, double delta)
{
    if (! isKnownId (id))
        return AAX_ERROR_INVALID_PARAMETER_ID;

    if (isMasterBypass (id))
        return AAX_CEffectParameters::SetParameterNormalizedRelative (id, delta);

    const auto number = parameterNumberFromId (id);
    // The delta is added to the processor's current value, and the processor gets the sum clamped
    // to 0 to 1, so 0.9 plus 0.2 sets it to 1.0.
    const auto newValue = pluginInstance->getParameter (number) + static_cast<float> (delta);
    pluginInstance->setParameter (number, juce::jlimit (0.0f, 1.0f, newValue));

    if (auto* published = mParameterManager.GetParameterByID (id))
        published->UpdateNormalizedValue (newValue);

    return AAX_SUCCESS;
}

//==============================================================================
AAX_Result AaxParametersObject::GetNumberOfChunks (int32_t* count) const
{
    if (count == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    *count = 2;
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::GetChunkIDFromIndex (int32_t index, AAX_CTypeID* chunkId) const
{
    // Index 0 is left to the base class; index 1 is the processor's state chunk.
    if (index != 1)
        return AAX_CEffectParameters::GetChunkIDFromIndex (index, chunkId);

    if (chunkId == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    *chunkId = stateChunkID;
    return AAX_SUCCESS;
}

AaxParametersObject::ChunkMemoryBlock& AaxParametersObject::chunkBlockForThisThread() const
{
    // Each thread gets its own block, kept for the object's lifetime, so GetChunkSize and GetChunk
    // on one thread pair up even while another thread saves.
    const auto thread = juce::Thread::getCurrentThreadId();
    const juce::ScopedLock lock (perThreadChunks.getLock());

    if (! perThreadChunks.contains (thread))
        perThreadChunks.set (thread, std::make_shared<ChunkMemoryBlock>());

    // The reference is to the shared block rather than to a slot in the map, so it stays valid
    // when other threads add entries.
    return *perThreadChunks[thread];
}

AAX_Result AaxParametersObject::GetChunkSize (AAX_CTypeID chunkId, uint32_t* size) const
{
    if (chunkId != stateChunkID)
        return AAX_CEffectParameters::GetChunkSize (chunkId, size);

    if (size == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    auto& block = chunkBlockForThisThread();
    // The block is emptied before saving, so the reported size is that of this save alone.
    block.reset();
    pluginInstance->getStateInformation (block);
    *size = static_cast<uint32_t> (block.getSize());
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::GetChunk (AAX_CTypeID chunkId, AAX_SPlugInChunk* chunk) const
{
    if (chunkId != stateChunkID)
        return AAX_CEffectParameters::GetChunk (chunkId, chunk);

    if (chunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    auto& block = chunkBlockForThisThread();

    // Without a preceding GetChunkSize on this thread the block is empty, and the positive
    // chunkNotPrepared code is returned.
    if (block.isEmpty())
        return chunkNotPrepared;

    chunk->fSize = static_cast<int32_t> (block.getSize());
    // The host's buffer is expected to hold the size that GetChunkSize reported on this thread.
    block.copyTo (chunk->fData, 0, block.getSize());
    // Emptying the block makes a second GetChunk without a new GetChunkSize report
    // chunkNotPrepared.
    block.reset();
    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::SetChunk (AAX_CTypeID chunkId, const AAX_SPlugInChunk* chunk)
{
    if (chunkId != stateChunkID)
        return AAX_CEffectParameters::SetChunk (chunkId, chunk);

    if (chunk == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    pluginInstance->setStateInformation (chunk->fData, chunk->fSize);

    // After loading, each published parameter is set to the processor's restored value so that the
    // host shows the loaded state.
    for (int i = 0; i < pluginInstance->getNumParameters(); ++i)
        SetParameterNormalizedValue (parameterIdFromNumber (i).c_str(),
                                     static_cast<double> (pluginInstance->getParameter (i)));

    return AAX_SUCCESS;
}

AAX_Result AaxParametersObject::NotificationReceived (AAX_CTypeID type, const void* data, uint32_t size)
{
    // Offline bounces switch the processor to non-realtime until the host leaves offline mode.
    if (type == AAX_eNotificationEvent_EnteringOfflineMode)
        pluginInstance->setNonRealtime (true);
    else if (type == AAX_eNotificationEvent_ExitingOfflineMode)
        pluginInstance->setNonRealtime (false);
    else if (type == AAX_eNotificationEvent_ASPreviewState && data != nullptr && size >= sizeof (int32_t))
        if (auto* preview = mParameterManager.GetParameterByID ("PreviewID"))
            preview->UpdateNormalizedValue (*static_cast<const int32_t*> (data) != 0 ? 1.0 : 0.0);

    return AAX_SUCCESS;
}

//==============================================================================
void AaxParametersObject::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    // A change that starts in the processor goes through the same path as a host set, updating the
    // published copy.
    SetParameterNormalizedValue (parameterIdFromNumber (parameterIndex).c_str(), static_cast<double> (newValue));
}

void AaxParametersObject::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&)
{
    // Bumping the base class's change count marks the plug-in as changed, and the latency is
    // reported again on every change.
    ++mNumPlugInChanges;

    if (auto* controller = Controller())
        controller->SetSignalLatency (pluginInstance->getLatencySamples());
}

void AaxParametersObject::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // A gesture's begin and end touch and release the published parameter, so the host can treat
    // the change as one automation pass.
    if (auto* published = mParameterManager.GetParameterByID (parameterIdFromNumber (parameterIndex).c_str()))
        published->Touch();
}

void AaxParametersObject::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    if (auto* published = mParameterManager.GetParameterByID (parameterIdFromNumber (parameterIndex).c_str()))
        published->Release();
}

} // namespace quaverline::aax
