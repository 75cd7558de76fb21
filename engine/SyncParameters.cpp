/*
 * Maps the plug-in's parameters between hosts, text and engine settings. A fixed table of rules
 * gives each parameter's range, default and unit, and sound() brings any incoming value into that
 * range before anything reads it. textFor and valueForText both go through choiceText for choices,
 * so the text shown and the text accepted stay in step. settingsFrom turns a whole array of plain
 * values into SyncSettings, and no function keeps state between calls.
 */
#include "engine/SyncParameters.h"

#include "engine/SameIgnoringCase.h"
#include "engine/TimeSignature.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace quaverline::syncParameters
{

namespace
{
constexpr int numBarChoices = 1 + timeSignature::numChoices; // "Host", then 3/8 ... 32/8

// One rule per Index, in Index order, since lookups index this array directly. The Resolution
// default of 5 picks resolutions[5], 24 PPQN, and Clock 2's default of 1 picks 2 PPQN.
constexpr std::array<Rule, count> rules { {
    { "resolution", "Resolution", int (resolutions.size()), 0.0f, 7.0f, 5.0f, "" },
    { "bar", "Bar", numBarChoices, 0.0f, float (numBarChoices - 1), 0.0f, "" },
    { "start", "Start", 3, 0.0f, 2.0f, 0.0f, "" },
    { "shape", "Shape", 2, 0.0f, 1.0f, 0.0f, "" },
    { "width", "Pulse width", 0, 0.5f, 50.0f, 5.0f, "ms" },
    { "level", "Level", 0, -24.0f, 0.0f, classicLevelDb, "dB" },
    { "polarity", "Polarity", 2, 0.0f, 1.0f, 0.0f, "" },
    { "offset", "Offset", 0, -100.0f, 100.0f, 0.0f, "ms" },
    { "right", "Right output", 4, 0.0f, 3.0f, 0.0f, "" },
    { "idle", "Idle signal", 2, 0.0f, 1.0f, 0.0f, "" },
    { "swing", "Swing", 0, 50.0f, 75.0f, 50.0f, "%", false, 2 },
    { "swingUnit", "Swing on", 2, 0.0f, 1.0f, 1.0f, "", false, 2 },
    { "resolution2", "Clock 2 PPQN", int (resolutions.size()), 0.0f, 7.0f, 1.0f, "", false, 2 },
    { "barEvery", "Bar every", 0, 1.0f, 64.0f, 1.0f, "bars", true, 2 },
} };

// These texts are indexed by plain value, the same number that settingsFrom casts to the matching
// enum.
const char* const startTexts[] { "Next bar", "Next beat", "At once" };
const char* const shapeTexts[] { "Classic", "Square" };
const char* const polarityTexts[] { "Positive", "Negative" };
const char* const rightTexts[] { "Clock", "Run", "Bar", "Clock 2" };
const char* const swingUnitTexts[] { "8th", "16th" };
const char* const idleTexts[] { "Classic", "Silent" };

bool validIndex (int index) noexcept
{
    return index >= 0 && index < count;
}

// Not a number gives the default; anything else is clamped to the rule's range, and choices and
// whole values are rounded. For example, a Resolution of 6.6 becomes 7 (96 PPQN), and a NaN level
// becomes the classic level.
float sound (int index, float value) noexcept
{
    const auto& r = rules[size_t (index)];

    if (! std::isfinite (value))
        return r.defaultValue;

    value = std::clamp (value, r.minimum, r.maximum);
    return r.numChoices > 0 || r.whole ? std::round (value) : value;
}

// Expects a choice from 0 to numChoices - 1, as sound() yields for its callers. Bar choice 0 is
// the host's bar and each later choice is a time signature in eighths.
std::string choiceText (int index, int choice)
{
    switch (index)
    {
        case resolution:
        case resolution2:
            return std::to_string (resolutions[size_t (choice)]) + " PPQN";
        case bar:
            return choice == 0 ? "Host" : std::to_string (timeSignature::eighthsPerBar (choice)) + "/8";
        case start:
            return startTexts[choice];
        case shape:
            return shapeTexts[choice];
        case polarity:
            return polarityTexts[choice];
        case right:
            return rightTexts[choice];
        case idle:
            return idleTexts[choice];
        case swingUnit:
            return swingUnitTexts[choice];
        default:
            return {};
    }
}

std::string trimmed (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");
    const auto last = text.find_last_not_of (" \t");
    return first == std::string::npos ? std::string() : text.substr (first, last - first + 1);
}

} // namespace

const Rule& rule (int index) noexcept
{
    // An index out of range gets the first or last rule instead of reading past the table.
    return rules[size_t (std::clamp (index, 0, count - 1))];
}

PlainValues defaults() noexcept
{
    PlainValues values {};

    for (int index = 0; index < count; ++index)
        values[size_t (index)] = rules[size_t (index)].defaultValue;

    return values;
}

std::string textFor (int index, float plainValue)
{
    if (! validIndex (index))
        return {};

    const auto& r = rules[size_t (index)];
    const auto value = sound (index, plainValue);

    if (r.numChoices > 0)
        return choiceText (index, static_cast<int> (value));

    if (r.whole)
        return std::to_string (static_cast<int> (value)) + (index == barEvery && value == 1.0f ? " bar" : " bars");

    char text[32];
    // Positive offsets get a plus sign, so 10 reads "+10.0 ms"; negative ones carry their minus
    // from %.1f.
    const auto* const sign = index == offset && value > 0.0f ? "+" : "";
    std::snprintf (text, sizeof (text), "%s%.1f %s", sign, double (value), r.unit);
    return text;
}

std::optional<float> valueForText (int index, const std::string& text)
{
    if (! validIndex (index))
        return std::nullopt;

    const auto& r = rules[size_t (index)];
    const auto wanted = trimmed (text);

    if (r.numChoices > 0)
    {
        // A resolution may come as its bare number.
        const auto asResolution = wanted + " PPQN";

        for (int choice = 0; choice < r.numChoices; ++choice)
        {
            const auto choiceName = choiceText (index, choice);

            if (sameIgnoringCase (wanted, choiceName) ||
                ((index == resolution || index == resolution2) && sameIgnoringCase (asResolution, choiceName)))
                return float (choice);
        }

        return std::nullopt;
    }

    char* end = nullptr;
    const double number = std::strtod (wanted.c_str(), &end);

    // Text with no leading number, or whose number is infinite or not a number, names no value.
    if (end == wanted.c_str() || ! std::isfinite (number))
        return std::nullopt;

    const auto rest = trimmed (end);

    // Anything after the number must be empty or the rule's unit, and Bar every also accepts "bar"
    // beside "bars". The number is then made sound, so "200 ms" for Offset gives 100.
    if (! rest.empty() && ! sameIgnoringCase (rest, r.unit) && ! (index == barEvery && sameIgnoringCase (rest, "bar")))
        return std::nullopt;

    return sound (index, static_cast<float> (number));
}

SyncSettings settingsFrom (const PlainValues& values) noexcept
{
    const auto choice = [&] (int index) { return static_cast<int> (sound (index, values[size_t (index)])); };
    const auto number = [&] (int index) { return double (sound (index, values[size_t (index)])); };

    SyncSettings settings;
    settings.pulsesPerQuarterNote = resolutions[size_t (choice (resolution))];
    // Choice 0 (Host) becomes -1; a time signature keeps its choice number as its index.
    settings.barIndex = choice (bar) == 0 ? -1 : choice (bar); // the classic clock's index
    settings.start = static_cast<SyncStart> (choice (start));
    settings.shape = static_cast<SyncShape> (choice (shape));
    settings.widthMs = number (width);
    settings.levelDb = number (level);
    settings.negativePolarity = choice (polarity) == 1;
    settings.offsetMs = number (offset);
    settings.right = static_cast<SyncRightOutput> (choice (right));
    settings.idle = static_cast<SyncIdle> (choice (idle));
    settings.swingPercent = number (swing);
    settings.swingUnit = static_cast<SyncSwingUnit> (choice (swingUnit));
    settings.pulsesPerQuarterNote2 = resolutions[size_t (choice (resolution2))];
    settings.barEvery = choice (barEvery);
    return settings;
}

} // namespace quaverline::syncParameters
