/*
 * Checks that processBlock allocates no heap memory for stopped and playing transports, several
 * channel counts, an odd tempo, one-sample blocks and, where the product has them, swing and
 * second-clock settings. Each case prepares at 64 samples, lets its setUp configure the play head
 * and processor, and only then starts counting across eight blocks. A last test shows the counter
 * sees a single allocation, so a zero count means something.
 */
#include "tests/plugin/ProcessorFixture.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/CaseName.h"

namespace quaverline::test
{

struct AllocationCase
{
    const char* name;
    int numChannels;
    int blockSize;
    // Runs before the counter exists, so anything it allocates stays out of the count.
    std::function<void (FakePlayHead&, juce::AudioProcessor&)> setUp;
};

/** Sets a parameter of that ID to a plain value, where the product has one. */
void setIfThere (juce::AudioProcessor& processor, const juce::String& id, float plainValue)
{
    // Plain values go through the parameter's own range; with no matching ID nothing changes.
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ranged != nullptr && ranged->getParameterID() == id)
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (plainValue));
}

void PrintTo (const AllocationCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessBlockAllocations : public ProcessorTest, public testing::WithParamInterface<AllocationCase>
{
};

TEST_P (ProcessBlockAllocations, AllocateNothing)
{
    const auto& c = GetParam();
    prepare (sampleRate, 64); // blocks are longer than announced
    c.setUp (playHead, *processor);

    juce::AudioBuffer<float> buffer (c.numChannels, c.blockSize);
    juce::MidiBuffer midi;
    // Gives processBlock MIDI input to handle as well as audio.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 0);

    ScopedAllocationCounter counter;

    // Eight blocks rather than one, so allocations made on a later block are caught too.
    for (int block = 0; block < 8; ++block)
        processor->processBlock (buffer, midi);

    EXPECT_EQ (counter.getCount(), 0);
}

INSTANTIATE_TEST_SUITE_P (
    ProcessorTest,
    ProcessBlockAllocations,
    testing::Values (
        AllocationCase { "Stopped", 2, 4096, [] (FakePlayHead&, juce::AudioProcessor&) {} },
        AllocationCase { "Counting", 2, 4096, [] (FakePlayHead& p, juce::AudioProcessor&) { p.play (120.0, 0.0); } },
        AllocationCase { "DoubleRate", 8, 4096, [] (FakePlayHead& p, juce::AudioProcessor&) { p.play (120.0, 0.25); } },
        AllocationCase { "OddBlock", 3, 1, [] (FakePlayHead& p, juce::AudioProcessor&) { p.play (97.3, 0.0); } },
        // Quaverline Sync's swing and second clock (nothing to set in Quaverline).
        AllocationCase { "SwingAndClock2",
                         2,
                         4096,
                         [] (FakePlayHead& p, juce::AudioProcessor& processor)
                         {
                             setIfThere (processor, "swing", 66.0f);
                             setIfThere (processor, "right", 3.0f);
                             p.play (120.0, 0.0);
                         } }),
    caseName<AllocationCase>);

TEST (AllocationCounter, SeesAnAllocation)
{
    ScopedAllocationCounter counter;
    auto allocated = std::make_unique<int> (1);
    // The make_unique above must count as exactly one.
    EXPECT_EQ (counter.getCount(), 1);
}

} // namespace quaverline::test
