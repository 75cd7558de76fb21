// What an AAX host reads when it scans the library: one effect with its names,
// creation procedures and one component for each output layout the
// processor's bus accepts.

#include "AAX_ICollection.h"
#include "formats/aax/AaxGuiObject.h"
#include "formats/aax/AaxParametersObject.h"
#include "plugin/PluginFactory.h"
#include "plugin/identity/PluginIdentity.h"

namespace
{
namespace identity = quaverline::identity;
using namespace quaverline::aax;

// The plug-in IDs of the native and AudioSuite components, as JUCE numbers them.
constexpr AAX_CTypeID nativeTypeBase = quaverline::fourCharCode ("jcaa");
constexpr AAX_CTypeID audioSuiteTypeBase = quaverline::fourCharCode ("jyaa");
// A channel count that has no stem format.
constexpr auto noStemFormat = AAX_eStemFormat_INT32_MAX;

/** The named layouts offered to the buses, in the framework's order. */
juce::Array<juce::AudioChannelSet> offeredLayouts()
{
    using Set = juce::AudioChannelSet;
    return { Set::stereo(),
             Set::mono(),
             Set::create5point0(),
             Set::create7point0SDDS(),
             Set::create7point1SDDS(),
             Set::create6point0(),
             Set::create6point1(),
             Set::quadraphonic(),
             Set::pentagonal(),
             Set::hexagonal(),
             Set::create7point0(),
             Set::create7point1(),
             Set::octagonal(),
             Set::ambisonic (1) };
}

AAX_EStemFormat stemForChannelCount (int channels)
{
    static constexpr AAX_EStemFormat byCount[] = { AAX_eStemFormat_None,   AAX_eStemFormat_Mono,
                                                   AAX_eStemFormat_Stereo, AAX_eStemFormat_LCR,
                                                   AAX_eStemFormat_Quad,   AAX_eStemFormat_5_0,
                                                   AAX_eStemFormat_5_1,    AAX_eStemFormat_7_0_DTS,
                                                   AAX_eStemFormat_7_1_DTS };
    return channels >= 0 && channels < static_cast<int> (std::size (byCount)) ? byCount[channels] : noStemFormat;
}

/** A named layout's stem format, for a bus that accepts only some layouts. */
AAX_EStemFormat stemForNamedLayout (const juce::AudioChannelSet& layout)
{
    using Set = juce::AudioChannelSet;
    // Unlike the count table, this matches whole layouts. A bus that takes only stereo and 5.0
    // therefore yields exactly Stereo and 5_0, and a named layout with no pair here, such as
    // hexagonal, yields noStemFormat.
    const std::pair<Set, AAX_EStemFormat> named[] = { { Set::mono(), AAX_eStemFormat_Mono },
                                                      { Set::stereo(), AAX_eStemFormat_Stereo },
                                                      { Set::createLCR(), AAX_eStemFormat_LCR },
                                                      { Set::quadraphonic(), AAX_eStemFormat_Quad },
                                                      { Set::create5point0(), AAX_eStemFormat_5_0 },
                                                      { Set::create5point1(), AAX_eStemFormat_5_1 },
                                                      { Set::create7point0(), AAX_eStemFormat_7_0_DTS },
                                                      { Set::create7point1(), AAX_eStemFormat_7_1_DTS } };

    for (const auto& [set, format] : named)
        if (set == layout)
            return format;

    return noStemFormat;
}

/** The (input, output) stem format pairs of the components, in order. */
std::vector<std::pair<AAX_EStemFormat, AAX_EStemFormat>> componentStemFormats()
{
    // The processor is built as the AAX wrapper builds it, so it answers layout questions as it
    // would inside a host. The type is reset afterwards so that processors made later elsewhere
    // are not tagged as AAX.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_AAX);
    const std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    // Read once here because the lambdas below change only layouts they are asked about, never the
    // bus count.
    const auto hasInput = processor->getBusCount (true) > 0;

    const auto supports = [&] (bool isInput, const juce::AudioChannelSet& layout)
    {
        // Each query starts from the processor's current layout and replaces only bus 0 of the
        // chosen side, so every other bus keeps its present set.
        auto layouts = processor->getBusesLayout();
        (isInput ? layouts.inputBuses : layouts.outputBuses).getReference (0) = layout;
        return processor->checkBusesLayoutSupported (layouts);
    };

    // A bus that takes any number of discrete channels takes every layout: its
    // layouts are told apart by their channel count alone.
    const auto acceptsEveryLayout = [&] (bool isInput)
    {
        // Discrete sets of 1 to 8 channels cover the count table in stemForChannelCount. If any of
        // them is refused, the bus is matched by named layout instead.
        for (int channels = 1; channels <= 8; ++channels)
            if (! supports (isInput, juce::AudioChannelSet::discreteChannels (channels)))
                return false;

        return true;
    };

    const auto stemFormats = [&] (bool isInput)
    {
        std::vector<AAX_EStemFormat> formats;

        // A side with no bus gives an empty list, so a processor without outputs describes no
        // components.
        if (processor->getBusCount (isInput) == 0)
            return formats;

        const auto byCount = acceptsEveryLayout (isInput);

        for (const auto& layout : offeredLayouts())
            if (supports (isInput, layout))
                formats.push_back (byCount ? stemForChannelCount (layout.size()) : stemForNamedLayout (layout));

        return formats;
    };

    const auto outputs = stemFormats (false);
    // Without an input bus the outputs stand in for the inputs and the pair below takes the output
    // twice, so each component declares the same format for input and output.
    const auto inputs = hasInput ? stemFormats (true) : outputs;
    std::vector<std::pair<AAX_EStemFormat, AAX_EStemFormat>> pairs;

    for (const auto input : inputs)
    {
        for (const auto output : outputs)
        {
            const auto pair = std::make_pair (hasInput ? input : output, output);

            // Pairs with an unmapped side are skipped, and so is None with None. With inputs
            // {Stereo, Mono} and outputs {Stereo, Mono}, the result is Stereo/Stereo, Stereo/Mono,
            // Mono/Stereo, Mono/Mono.
            if (pair.first == noStemFormat || pair.second == noStemFormat ||
                (pair.first == AAX_eStemFormat_None && pair.second == AAX_eStemFormat_None))
                continue;

            // The linear search keeps pairs in first-seen order. That order sets each component's
            // index and therefore its plug-in IDs.
            if (std::find (pairs.begin(), pairs.end(), pair) == pairs.end())
                pairs.push_back (pair);
        }
    }

    return pairs;
}

AAX_Result describeComponent (AAX_IComponentDescriptor& component,
                              AAX_EStemFormat input,
                              AAX_EStemFormat output,
                              uint32_t index)
{
    // The field indices come from AaxParametersObject.h and tie each component to the algorithm
    // context that algorithmProcessFunction reads.
    component.AddAudioIn (inputChannelsField);
    component.AddAudioOut (outputChannelsField);
    component.AddAudioBufferLength (bufferSizeField);
    component.AddDataInPort (bypassField, sizeof (int32_t), AAX_eDataInPortType_Buffered);
    // The channel mask 0xFFFF takes all 16 MIDI channels on both the input and the output node.
    component.AddMIDINode (midiNodeInField, AAX_eMIDINodeType_LocalInput, identity::pluginName, 0xFFFF);
    component.AddMIDINode (
        midiNodeOutField, AAX_eMIDINodeType_LocalOutput, (std::string (identity::pluginName) + " Out").c_str(), 0xFFFF);
    // The instance pointer and the prepared flag are private fields that the host asks the
    // parameters object to fill through ResetFieldData.
    component.AddPrivateData (pluginInstanceField, static_cast<int32_t> (sizeof (AaxParametersObject*)));
    component.AddPrivateData (preparedFlagField, static_cast<int32_t> (sizeof (int32_t)));

    auto* properties = component.NewPropertyMap();

    // A missing property map fails this component, and GetEffectDescriptions passes the error on.
    if (properties == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    properties->AddProperty (AAX_eProperty_ManufacturerID,
                             static_cast<AAX_CPropertyValue> (identity::manufacturerCode));
    properties->AddProperty (AAX_eProperty_ProductID, static_cast<AAX_CPropertyValue> (identity::pluginCode));
    properties->AddProperty (AAX_eProperty_CanBypass, 1);
    properties->AddProperty (AAX_eProperty_InputStemFormat, static_cast<AAX_CPropertyValue> (input));
    properties->AddProperty (AAX_eProperty_OutputStemFormat, static_cast<AAX_CPropertyValue> (output));
    // Each component gets its own native and AudioSuite ID by adding its index to the base, so
    // component 2 gets base plus 2. Reordering componentStemFormats changes the IDs that hosts see
    // for each layout.
    properties->AddProperty (AAX_eProperty_PlugInID_Native, static_cast<AAX_CPropertyValue> (nativeTypeBase + index));
    properties->AddProperty (AAX_eProperty_PlugInID_AudioSuite,
                             static_cast<AAX_CPropertyValue> (audioSuiteTypeBase + index));
    properties->AddProperty (AAX_eProperty_Constraint_MultiMonoSupport, 1);

    return component.AddProcessProc_Native (AaxParametersObject::algorithmProcessFunction, properties);
}
} // namespace

// The entry point the host calls when it scans. It fills one effect descriptor and registers it,
// with the package names and version, in the collection.
AAX_Result GetEffectDescriptions (AAX_ICollection* collection)
{
    // JUCE stays initialised for the whole scan because componentStemFormats builds a full
    // processor to query its buses.
    const juce::ScopedJuceInitialiser_GUI libraryInitialiser;
    auto* effect = collection != nullptr ? collection->NewDescriptor() : nullptr;

    if (effect == nullptr)
        return AAX_ERROR_NULL_OBJECT;

    effect->AddName (identity::description);
    effect->AddName (identity::pluginName);
    effect->AddCategory (0);
    // These two creation procedures are how the host later builds the GUI object and the
    // parameters object of each instance.
    effect->AddProcPtr (reinterpret_cast<void*> (&AaxGuiObject::create), kAAX_ProcPtrID_Create_EffectGUI);
    effect->AddProcPtr (reinterpret_cast<void*> (&AaxParametersObject::create), kAAX_ProcPtrID_Create_EffectParameters);

    uint32_t index = 0;

    for (const auto& [input, output] : componentStemFormats())
    {
        auto* component = effect->NewComponentDescriptor();

        if (component == nullptr)
            return AAX_ERROR_NULL_OBJECT;

        // The first failing component aborts the whole description with its error. The effect is
        // then never added to the collection.
        if (const auto described = describeComponent (*component, input, output, index++); described != AAX_SUCCESS)
            return described;

        effect->AddComponent (component);
    }

    // Added only after every component succeeded, under the identity's AAX identifier.
    collection->AddEffect (identity::aaxIdentifier, effect);
    collection->SetManufacturerName (identity::manufacturerName);
    collection->AddPackageName (identity::description);
    collection->AddPackageName (identity::pluginName);
    collection->SetPackageVersion (static_cast<uint32_t> (identity::versionCode));
    return AAX_SUCCESS;
}
