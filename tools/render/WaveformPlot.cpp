/*
 * Draws the start of a rendered clock signal into a 1200 by 560 image with two panels. The top
 * panel is an overview spanning the first pulses, with red markers and the start sample of each.
 * The bottom panel is a close-up of the samples around the first pulse. Panel maps sample indices
 * and signal values to pixels for both. drawEnvelope squeezes many samples into each pixel column
 * as a min/max line, while drawSteps draws every sample as its own step. writeWaveformPlot draws
 * the image and writes it as a PNG.
 */
#include "tools/render/WaveformPlot.h"

#include <algorithm>

namespace quaverline
{

namespace
{
constexpr int plotWidth = 1200;
constexpr int plotHeight = 560;
constexpr int margin = 60;
constexpr auto pulsesInOverview = size_t (PlotSamples::pulsesShown);
// The close-up ends this many samples after the first pulse's start sample.
constexpr int64_t pulseCloseUpLength = 110;

const juce::Colour background { 0xfffbfbf8 };
const juce::Colour axisColour { 0xff888888 };
const juce::Colour signalColour { 0xff1f4e9a };
const juce::Colour markerColour { 0xffc0392b };

struct Panel
{
    juce::Rectangle<float> area;
    int64_t firstSample, endSample;

    float xForSample (double sample) const
    {
        // The span is at least 1, so a panel whose first and end samples are equal does not divide
        // by zero.
        const auto span = double (std::max<int64_t> (1, endSample - firstSample));
        return area.getX() + float ((sample - double (firstSample)) / span) * area.getWidth();
    }

    // A value of ±1 lands 45% of the height from the centre, leaving a small gap inside the frame.
    float yForValue (float value) const { return area.getCentreY() - value * area.getHeight() * 0.45f; }
};

void drawAxes (juce::Graphics& g, const Panel& panel, const juce::String& caption)
{
    g.setColour (axisColour);
    g.drawRect (panel.area);
    // The horizontal line marks signal value 0.
    g.drawHorizontalLine (juce::roundToInt (panel.yForValue (0.0f)), panel.area.getX(), panel.area.getRight());

    g.setFont (13.0f);
    // Labels for 1, 0 and -1 go in the left margin, right-aligned against the panel.
    for (const auto value : { 1.0f, 0.0f, -1.0f })
        g.drawText (juce::String (value, 1),
                    juce::Rectangle<float> (0.0f, panel.yForValue (value) - 8.0f, float (margin) - 6.0f, 16.0f),
                    juce::Justification::centredRight);

    g.setColour (juce::Colours::black);
    g.setFont (14.0f);
    g.drawText (
        caption, panel.area.withY (panel.area.getY() - 22.0f).withHeight (20.0f), juce::Justification::centredLeft);
}

void drawSampleLabel (juce::Graphics& g, const Panel& panel, int64_t sample)
{
    const auto x = panel.xForSample (double (sample));
    g.drawText (juce::String (sample),
                juce::Rectangle<float> (x - 40.0f, panel.area.getBottom() + 2.0f, 80.0f, 16.0f),
                juce::Justification::centred);
}

/** Min/max envelope per pixel column, so that no pulse falls between columns. */
void drawEnvelope (juce::Graphics& g, const Panel& panel, const PlotSamples& samples)
{
    g.setColour (signalColour);
    const auto columns = juce::roundToInt (panel.area.getWidth());
    // The plot area is 1080 pixels wide (1200 minus two 60-pixel margins). With a 12000-sample
    // span, column 0 covers samples 0 to 10, and the extra sample added below makes 0 to 11.
    const auto span = double (panel.endSample - panel.firstSample);

    for (int column = 0; column < columns; ++column)
    {
        const auto from = panel.firstSample + int64_t (span * column / columns);
        // When the panel has fewer samples than columns, each column still covers at least one
        // sample.
        const auto to = std::max (from + 1, panel.firstSample + int64_t (span * (column + 1) / columns));
        // One sample past the column joins it to the next one.
        const auto end = std::min (to + 1, samples.size());
        // The min/max starts from the column's first sample, so a column of one sample draws a
        // single point.
        float low = samples.at (from), high = low;

        for (auto i = from + 1; i < end; ++i)
        {
            low = std::min (low, samples.at (i));
            high = std::max (high, samples.at (i));
        }

        g.drawVerticalLine (
            juce::roundToInt (panel.area.getX()) + column, panel.yForValue (high), panel.yForValue (low) + 1.0f);
    }
}

/** One step per sample, with a dot on each sample's value. */
void drawSteps (juce::Graphics& g, const Panel& panel, const PlotSamples& samples)
{
    g.setColour (signalColour);
    juce::Path path;
    path.startNewSubPath (panel.xForSample (double (panel.firstSample)),
                          panel.yForValue (samples.at (panel.firstSample)));

    // Each sample draws a flat segment to the next sample's x, so a one-sample pulse shows as one
    // step.
    for (auto i = panel.firstSample; i < panel.endSample; ++i)
    {
        const auto y = panel.yForValue (samples.at (i));
        path.lineTo (panel.xForSample (double (i)), y);
        path.lineTo (panel.xForSample (double (i + 1)), y);
        g.fillEllipse (panel.xForSample (double (i)) - 1.5f, y - 1.5f, 3.0f, 3.0f);
    }

    g.strokePath (path, juce::PathStrokeType (1.0f));
}
} // namespace

juce::Image
    drawWaveformPlot (const PlotSamples& samples, const std::vector<int64_t>& pulseStarts, const juce::String& title)
{
    juce::Image image (juce::Image::RGB, plotWidth, plotHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);

    g.setColour (juce::Colours::black);
    g.setFont (16.0f);
    g.drawText (title, 0, 6, plotWidth, 22, juce::Justification::centred);

    const auto numSamples = samples.size();

    if (numSamples == 0)
        return image;

    // With no pulses found, both panels start at sample 0.
    const auto firstPulse = pulseStarts.empty() ? int64_t (0) : pulseStarts.front();
    // Starts PlotSamples::beforeFirstPulse samples before the first pulse, clamped at 0.
    const auto overviewStart = std::max<int64_t> (0, firstPulse - PlotSamples::beforeFirstPulse);
    // If at least pulsesShown pulses were found, the overview ends afterLastPulse samples past the
    // last of them. Otherwise it covers withoutPulses samples from the start. Either way it is
    // clamped to the samples kept.
    const auto overviewEnd =
        pulseStarts.size() >= pulsesInOverview
            ? std::min (numSamples, pulseStarts[pulsesInOverview - 1] + PlotSamples::afterLastPulse)
            : std::min (numSamples, overviewStart + PlotSamples::withoutPulses);

    const auto plotArea = juce::Rectangle<float> (float (margin), 60.0f, float (plotWidth - 2 * margin), 190.0f);
    const Panel overview { plotArea, overviewStart, overviewEnd };
    drawAxes (g, overview, "The first pulses (sample numbers of their starts)");
    drawEnvelope (g, overview, samples);

    g.setFont (13.0f);
    for (const auto start : pulseStarts)
    {
        if (start >= overviewEnd)
            break;

        g.setColour (markerColour);
        g.drawVerticalLine (
            juce::roundToInt (overview.xForSample (double (start))), overview.area.getY(), overview.area.getBottom());
        drawSampleLabel (g, overview, start);
    }

    // The same area moved 270 pixels down, covering from 6 samples before the first pulse to 110
    // after it.
    const Panel closeUp { plotArea.translated (0.0f, 270.0f),
                          std::max<int64_t> (0, firstPulse - 6),
                          std::min (numSamples, firstPulse + pulseCloseUpLength) };
    drawAxes (g, closeUp, "The first pulse, sample by sample");
    drawSteps (g, closeUp, samples);

    g.setColour (juce::Colours::black);
    g.setFont (13.0f);
    // Labels every multiple of 10 after the first sample. For example, a first sample of 94 gives
    // labels 100, 110 and so on.
    for (auto sample = closeUp.firstSample - closeUp.firstSample % 10 + 10; sample < closeUp.endSample; sample += 10)
        drawSampleLabel (g, closeUp, sample);

    return image;
}

bool writeWaveformPlot (const juce::File& file,
                        const PlotSamples& samples,
                        const std::vector<int64_t>& pulseStarts,
                        const juce::String& title)
{
    const auto image = drawWaveformPlot (samples, pulseStarts, title);
    // Deleted first because a juce::FileOutputStream opened on an existing file appends to it.
    file.deleteFile();
    juce::FileOutputStream stream (file);

    if (! stream.openedOk())
        return false;

    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream);
}

} // namespace quaverline
