/*
 * Turns a ClockReport into the two outputs of quaverline-analyze: a readable multi-line summary
 * and a JSON object. Both use the same helpers: format for printf-style numbers, and warningsOf
 * for the level and width warnings. For the JSON, number, optionalNumber, numbers and quoted write
 * non-finite or absent values as null and escape text. summaryOf prints only what the report knows
 * and skips the parts whose optional figures are unset, while jsonOf always writes the same keys,
 * except for latency_ms.
 */
#include "tools/analyze/ReportText.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace quaverline
{

namespace
{
std::string format (const char* pattern, double value)
{
    // Text longer than 199 characters is cut off, and snprintf always ends the buffer with a null.
    char text[200];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

/** A number for JSON: finite, or null. */
std::string number (double value)
{
    // JSON has no NaN or infinity, so those values become null. %.10g keeps ten significant
    // digits, so 0.1 prints as 0.1.
    return std::isfinite (value) ? format ("%.10g", value) : "null";
}

/** What a device on the cable may not take, in words. */
std::vector<std::string> warningsOf (const ClockReport& report)
{
    std::vector<std::string> warnings;

    if (report.belowWorkingLevel)
        warnings.push_back (
            format ("The pulses peak at %.1f dBFS, below -12 dBFS: raise the output level.", report.peakDbfs));

    if (report.narrowerThanInputsNeed)
        warnings.push_back (
            format ("The pulses are %.2f ms wide: many clock inputs need at least 2.5 ms.", report.widthMs));

    return warnings;
}

template <typename T>
std::string optionalNumber (const std::optional<T>& value)
{
    // Whole numbers, such as a PPQN of 24, print as 24, because %.10g drops a trailing .0.
    return value ? number (double (*value)) : "null";
}

// Builds a JSON array: {1.5, 2.25} becomes [1.5, 2.25], and an empty vector becomes [].
std::string numbers (const std::vector<double>& values)
{
    std::string text = "[";

    for (std::size_t k = 0; k < values.size(); ++k)
        text += (k == 0 ? "" : ", ") + number (values[k]);

    return text + "]";
}

/** A JSON string: quotes, backslashes and control characters escaped. */
std::string quoted (const std::string& text)
{
    std::string result = "\"";

    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            result += std::string ("\\") + c;
        else if (static_cast<unsigned char> (c) < 0x20)
        {
            char escaped[8];
            std::snprintf (escaped, sizeof (escaped), "\\u%04x", unsigned (static_cast<unsigned char> (c)));
            result += escaped;
        }
        else
            result += c;
    }

    return result + "\"";
}

std::string times (const std::vector<double>& seconds)
{
    std::string text;

    // At most ten times are listed: 12 missing pulses show ten times followed by ", ...".
    for (std::size_t k = 0; k < seconds.size() && k < 10; ++k)
        text += (k == 0 ? "" : ", ") + format ("%.4f s", seconds[k]);

    if (seconds.size() > 10)
        text += ", ...";

    return text;
}
} // namespace

std::string summaryOf (const ClockReport& report, const std::string& recordingName)
{
    // At 48000 Hz one sample is 0.0208 ms, so a spacing of 1000 samples reads 20.833 ms.
    const double msPerSample = 1000.0 / report.sampleRate;
    std::string text = recordingName + ": " + std::to_string (report.pulses) + " pulses on channel " +
                       std::to_string (report.channel + 1) + " (" +
                       (report.polarity == Polarity::positive ? "positive" : "negative") + "), " +
                       format ("%.0f Hz", report.sampleRate) + "\n";

    // With fewer than two pulses, the rest of the figures are skipped and only the first line is
    // returned.
    if (report.pulses < 2)
        return text;

    // The tempo and resolution need both figures. Otherwise only the pulse rate is printed, and
    // the user is told which options supply the rest.
    if (report.ppqn && report.tempoBpm)
        text += "Clock: " + std::to_string (*report.ppqn) + " PPQN at " + format ("%.3f bpm", *report.tempoBpm);
    else if (report.pulseRateHz)
        text += "Clock: " + format ("%.4f pulses a second", *report.pulseRateHz) +
                " (give --tempo or --ppqn for the tempo and resolution)";

    // The %+ flag keeps the sign, so +12.0 and -12.0 ppm stay distinct.
    if (report.driftPpm)
        text += format (", drift %+.1f ppm against the stated tempo", *report.driftPpm);

    // A known swing unit prints as, for example, "on 16ths"; without one, the swing is described
    // by the number of pulses in each pair.
    if (report.swingPercent)
        text += format (", swing %.1f %%", *report.swingPercent) +
                (report.swingUnit ? " on " + std::to_string (*report.swingUnit) + "ths"
                                  : " (pairs of " + std::to_string (report.pulsesPerPair) + " pulses)");

    const auto samplesAndMs = [&] (double samples)
    { return format ("%.2f samples", samples) + " (" + format ("%.3f ms", samples * msPerSample) + ")"; };
    text += "\nSpacing: " + samplesAndMs (report.spacingMean) + ", min " + samplesAndMs (report.spacingMin) + ", max " +
            samplesAndMs (report.spacingMax) + "\n";
    text += std::string ("Jitter against ") + (report.swingPercent ? "the swung grid: " : "a straight line: ") +
            format ("%.4f ms", report.jitterRmsMs) + " RMS, " + format ("%.4f ms", report.jitterMaxMs) + " at worst\n";
    text += "Missing pulses: " + std::to_string (report.missing.size()) +
            (report.missing.empty() ? "" : " (" + times (report.missing) + ")") +
            "; extra pulses: " + std::to_string (report.extra.size()) +
            (report.extra.empty() ? "" : " (" + times (report.extra) + ")") + "\n";
    text += "Pulse width " + format ("%.2f ms", report.widthMs) + " at half height, peak " +
            format ("%.1f dBFS", report.peakDbfs) + "\n";

    // Only the mean is tested, and the other latency figures are dereferenced with it, so they
    // must be set whenever the mean is.
    if (report.latencyMeanMs)
        text += "Latency behind the reference: " + format ("%.3f ms", *report.latencyMeanMs) + " (" +
                format ("%.1f samples", *report.latencyMeanSamples) + "), min " +
                format ("%.3f ms", *report.latencyMinMs) + ", max " + format ("%.3f ms", *report.latencyMaxMs) +
                "; without a partner: " + std::to_string (report.unpartnered.size()) +
                (report.unpartnered.empty() ? "" : " (" + times (report.unpartnered) + ")") + "\n";

    for (const auto& warning : warningsOf (report))
        text += "Warning: " + warning + "\n";

    return text;
}

std::string jsonOf (const ClockReport& report)
{
    std::string json = "{\n";
    json += "  \"pulses\": " + std::to_string (report.pulses) + ",\n";
    json += "  \"sample_rate\": " + number (report.sampleRate) + ",\n";
    // The channel is stored from 0 and shown from 1, as on the command line.
    json += "  \"channel\": " + std::to_string (report.channel + 1) + ",\n";
    json += std::string ("  \"polarity\": \"") + (report.polarity == Polarity::positive ? "positive" : "negative") +
            "\",\n";
    json += "  \"tempo_bpm\": " + optionalNumber (report.tempoBpm) + ",\n";
    json += "  \"ppqn\": " + optionalNumber (report.ppqn) + ",\n";
    json += "  \"swing\": " +
            (report.swingPercent ? "{\"percent\": " + number (*report.swingPercent) +
                                       ", \"unit\": " + optionalNumber (report.swingUnit) +
                                       ", \"pulses_per_pair\": " + std::to_string (report.pulsesPerPair) + "}"
                                 : std::string ("null")) +
            ",\n";
    json += "  \"spacing_samples\": {\"mean\": " + number (report.spacingMean) +
            ", \"min\": " + number (report.spacingMin) + ", \"max\": " + number (report.spacingMax) + "},\n";
    json += "  \"jitter_ms\": {\"rms\": " + number (report.jitterRmsMs) + ", \"max\": " + number (report.jitterMaxMs) +
            "},\n";
    json += "  \"drift_ppm\": " + optionalNumber (report.driftPpm) + ",\n";
    json += "  \"missing\": " + numbers (report.missing) + ",\n";
    json += "  \"extra\": " + numbers (report.extra) + ",\n";
    json += "  \"width_ms\": " + number (report.widthMs) + ",\n";
    json += "  \"peak_dbfs\": " + number (report.peakDbfs) + ",\n";

    // Without a reference, the latency_ms key is left out rather than written as null.
    if (report.latencyMeanMs)
        json += "  \"latency_ms\": {\"mean\": " + number (*report.latencyMeanMs) +
                ", \"min\": " + number (*report.latencyMinMs) + ", \"max\": " + number (*report.latencyMaxMs) + "},\n";

    // warnings always comes last and has no trailing comma, which is why every key written above
    // ends with one.
    json += "  \"warnings\": [";
    const auto warnings = warningsOf (report);

    for (std::size_t k = 0; k < warnings.size(); ++k)
        json += (k == 0 ? "" : ", ") + quoted (warnings[k]);

    return json + "]\n}\n";
}

} // namespace quaverline
