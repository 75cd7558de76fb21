/*
 * Reads the clock options that the tools share into a ClockOptions. readClockOption handles
 * --time-signature itself, then tries the preset, word-choice and number readers in turn. Each
 * reader returns true when the option is its own, whether or not the value was good, and reports a
 * bad value only in error. Quaverline Sync's values are made at their defaults on the first write
 * through syncValues, so any sync option that is read switches the clock to Sync.
 * finishClockOptions must run after every option is read, because it copies the time signature
 * into Sync's bar parameter.
 */
#include "tools/common/ClockOptions.h"

#include "engine/SyncPresets.h"
#include "tools/common/ArgumentParsing.h"

#include <algorithm>
#include <vector>

namespace quaverline
{

namespace
{
using arguments::parseInteger;
using arguments::parseNumber;
using arguments::readValue;
using arguments::trim;

/** A word for each choice of a Quaverline Sync option. */
struct SyncChoiceOption
{
    const char* option;
    // Index into Quaverline Sync's value array.
    int parameter;
    std::vector<const char*> words; // in the parameter's order
};

// A function-local static, so the table is built once, on first use.
const std::vector<SyncChoiceOption>& syncChoiceOptions()
{
    static const std::vector<SyncChoiceOption> options {
        { "--shape", syncParameters::shape, { "classic", "square" } },
        { "--polarity", syncParameters::polarity, { "positive", "negative" } },
        { "--right", syncParameters::right, { "clock", "run", "bar", "clock2" } },
        { "--idle", syncParameters::idle, { "classic", "silent" } },
        { "--start", syncParameters::start, { "bar", "beat", "now" } },
        { "--swing-unit", syncParameters::swingUnit, { "8", "16" } },
    };
    return options;
}

struct SyncNumberOption
{
    const char* option;
    int parameter;
};

constexpr SyncNumberOption syncNumberOptions[] {
    { "--width", syncParameters::width },
    { "--level", syncParameters::level },
    { "--offset", syncParameters::offset },
    { "--swing", syncParameters::swing },
};

// The matched word's position is stored as the value: "--right bar" stores 2.0. True means the
// option was one of these, even when the value was bad.
bool readSyncChoice (const std::string& option,
                     const std::string& value,
                     ClockOptions& options,
                     std::string& error,
                     const char* startAlsoTakes)
{
    for (const auto& choice : syncChoiceOptions())
    {
        if (option != choice.option)
            continue;

        for (size_t word = 0; word < choice.words.size(); ++word)
            if (trim (value) == choice.words[word])
            {
                options.syncValues()[size_t (choice.parameter)] = float (word);
                return true;
            }

        std::string words;
        for (const auto* word : choice.words)
            words += (words.empty() ? "" : "|") + std::string (word);

        // startAlsoTakes is appended straight after the word list, so it must carry its own
        // separator.
        const std::string alsoTakes = choice.parameter == syncParameters::start ? startAlsoTakes : "";
        error = option + " takes " + words + alsoTakes + ", not \"" + value + "\"";
        return true;
    }

    return false;
}

// Ranges come from syncParameters::rule. A value out of range sets error and leaves the stored
// value as it was.
bool readSyncNumber (const std::string& option, const std::string& value, ClockOptions& options, std::string& error)
{
    for (const auto& number : syncNumberOptions)
    {
        if (option != number.option)
            continue;

        const auto& rule = syncParameters::rule (number.parameter);

        if (const auto read = readValue (option, value, rule.minimum, rule.maximum, parseNumber, error))
            options.syncValues()[size_t (number.parameter)] = float (*read);

        return true;
    }

    if (option == "--resolution" || option == "--resolution2")
    {
        // Stores the position of the resolution in syncParameters::resolutions, not the pulse
        // count.
        if (const auto choice = readResolutionChoice (option, value, error))
            options.syncValues()[size_t (option == "--resolution" ? syncParameters::resolution
                                                                  : syncParameters::resolution2)] = float (*choice);

        return true;
    }

    if (option == "--bar-every")
    {
        // parseInteger turns down "2.5", and readValue turns down 0 and 65.
        if (const auto read = readValue (option, value, 1, 64, parseInteger, error))
            options.syncValues()[syncParameters::barEvery] = float (*read);

        return true;
    }

    return false;
}

// Overwrites every Sync value, so options given before --preset are lost and options after it
// adjust the preset.
bool readPreset (const std::string& option, const std::string& value, ClockOptions& options, std::string& error)
{
    if (option != "--preset")
        return false;

    if (const auto preset = syncPresets::find (trim (value)))
        options.syncValues() = syncPresets::all()[*preset].values;
    else
        error = "--preset takes one of the names --list-presets shows, not \"" + value + "\"";

    return true;
}
} // namespace

// The first call fills in the defaults. Failed reads never call it, so a bad value alone does not
// switch on Sync.
syncParameters::PlainValues& ClockOptions::syncValues()
{
    if (! sync)
        sync = syncParameters::defaults();

    return *sync;
}

bool readClockOption (const std::string& option,
                      const std::string& value,
                      ClockOptions& options,
                      std::string& error,
                      const char* startAlsoTakes)
{
    if (option == "--time-signature")
    {
        // Set even when the value is bad; the error stops the tool in that case anyway.
        options.timeSignatureGiven = true;

        if (const auto index = parseTimeSignature (value))
            options.timeSignatureIndex = *index;
        else
            error = "--time-signature takes \" 8/8\"-style text from 2/8 to 257/8 or an index from 0 to 255, not \"" +
                    value + "\"";

        return true;
    }

    // Short-circuits, so at most one reader acts on an option.
    return readPreset (option, value, options, error) ||
           readSyncChoice (option, value, options, error, startAlsoTakes) ||
           readSyncNumber (option, value, options, error);
}

std::optional<int> readResolutionChoice (const std::string& option, const std::string& value, std::string& error)
{
    const auto& resolutions = syncParameters::resolutions;
    // A value that is not a whole number is looked up as 0.
    const auto ppqn = parseInteger (value);
    const auto found = std::find (resolutions.begin(), resolutions.end(), ppqn.value_or (0));

    if (found != resolutions.end())
        return int (found - resolutions.begin());

    std::string list;
    // The first entry gets no separator, the last gets " or " and the rest get ", ". For 1, 2, 4
    // this gives "1, 2 or 4".
    for (size_t choice = 0; choice < resolutions.size(); ++choice)
        list += (choice == 0                        ? ""
                 : choice + 1 == resolutions.size() ? " or "
                                                    : ", ") +
                std::to_string (resolutions[choice]);

    error = option + " takes " + list + ", not \"" + value + "\"";
    return std::nullopt;
}

// Must name the same options the readers above take, or a tool would pass an option on that
// readClockOption could read. The generic lambda serves both tables.
bool isClockOption (const std::string& option)
{
    const auto named = [&option] (const auto& entry) { return option == entry.option; };

    return option == "--time-signature" || option == "--resolution" || option == "--resolution2" ||
           option == "--bar-every" || option == "--preset" ||
           std::any_of (syncChoiceOptions().begin(), syncChoiceOptions().end(), named) ||
           std::any_of (std::begin (syncNumberOptions), std::end (syncNumberOptions), named);
}

std::string finishClockOptions (ClockOptions& options)
{
    // Quaverline Sync's bar set by hand is one of its choices, 3/8 to 32/8.
    if (! options.sync || ! options.timeSignatureGiven)
        return {};

    // Index 0, a bar of two eighths, is refused. The index is then stored as Sync's bar value
    // without change.
    if (options.timeSignatureIndex < 1 || options.timeSignatureIndex > timeSignature::numChoices)
        return "with Quaverline Sync, --time-signature takes 3/8 to 32/8";

    (*options.sync)[syncParameters::bar] = float (options.timeSignatureIndex);
    return {};
}

// Has two forms. Text with a slash is read as eighths over 8; text without one is read as a bare
// index.
std::optional<int> parseTimeSignature (const std::string& text)
{
    const auto trimmed = trim (text);
    const auto slash = trimmed.find ('/');

    if (slash == std::string::npos)
    {
        const auto index = parseInteger (trimmed);
        return index && *index >= 0 && *index <= timeSignature::maximumIndex ? index : std::nullopt;
    }

    const auto eighths = parseInteger (trimmed.substr (0, slash));
    const auto denominator = parseInteger (trimmed.substr (slash + 1));

    // parseInteger trims each side, so "7 / 8" works as well as " 7/8". Any denominator other than
    // 8 is refused.
    if (! eighths || ! denominator || *denominator != 8 || *eighths < timeSignature::eighthsPerBar (0) ||
        *eighths > timeSignature::eighthsPerBar (timeSignature::maximumIndex))
        return std::nullopt;

    return timeSignature::indexForEighths (*eighths);
}

// With no slash, the denominator is empty and the text is refused.
std::optional<Meter> parseMeter (const std::string& text)
{
    const auto slash = text.find ('/');
    const auto numerator = parseInteger (text.substr (0, slash));
    const auto denominator = slash == std::string::npos ? std::nullopt : parseInteger (text.substr (slash + 1));
    // A power of two has a single bit set: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails. The check
    // for greater than zero keeps 0 out.
    const bool powerOfTwo = denominator && *denominator > 0 && (*denominator & (*denominator - 1)) == 0;

    if (! numerator || *numerator < 1 || *numerator > 64 || ! powerOfTwo || *denominator > 64)
        return std::nullopt;

    return Meter { *numerator, *denominator };
}

// The ranges and defaults here are typed out by hand, not read from syncParameters, so a change to
// a rule has to be made here too.
std::string syncOptionsUsage()
{
    return "  --resolution N         pulses per quarter note: 1, 2, 4, 8, 12, 24 (default), 48 or 96\n"
           "  --shape classic|square the classic 97-sample pulse (default) or a square one\n"
           "  --width MS             the square pulse's width, 0.5 to 50 ms (default 5)\n"
           "  --level DB             the pulse's peak, -24 to 0 dBFS (default -0.45, the classic level)\n"
           "  --polarity positive|negative\n"
           "  --offset MS            -100 to 100 ms; negative sends every pulse earlier (default 0)\n"
           "  --right clock|run|bar|clock2\n"
           "                         the right output: the clock, the run line, a pulse every bar, or\n"
           "                         a second clock at --resolution2\n"
           "  --idle classic|silent  the idle signal between pulses\n"
           "  --start bar|beat|now   where counting starts after the transport starts (default bar)\n"
           "  --swing PCT            50 (straight, default) to 75: where the second 8th or 16th of each\n"
           "                         pair starts, in percent of the pair\n"
           "  --swing-unit 8|16      the unit that swings (default 16)\n"
           "  --resolution2 N        Clock 2's pulses per quarter note (default 2)\n"
           "  --bar-every N          the bar pulse on every Nth bar from the song's start, 1 to 64\n"
           "  --preset NAME          a preset's settings (quoted); options after it change them further\n"
           "  --list-presets         show the presets' names\n";
}

bool takeListPresets (const std::string& argument, ClockOptions& options)
{
    // The assignment runs only when the argument matches, and then yields true.
    return argument == "--list-presets" && (options.listPresets = true);
}

std::string presetList()
{
    std::string list;

    for (const auto& preset : syncPresets::all())
        list += preset.name + "\n";

    return list;
}

} // namespace quaverline
