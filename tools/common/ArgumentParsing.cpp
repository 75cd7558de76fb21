/*
 * Helpers that the tools' option readers build on: trimming, strict number parsing, taking an
 * option's value and checking file names. parseInteger goes through parseNumber, which lets only
 * plain decimal text reach strtod. takeValue moves the caller's index past a value it takes from
 * the next argument. Messages go into an error string the caller supplies.
 */
#include "tools/common/ArgumentParsing.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace quaverline::arguments
{

namespace
{
// Counts digits on both sides of the point, so "5." and ".5" pass but "+" and "." fail. For "1e3",
// i stops at 'e' and is not at the end, so it fails.
bool isPlainDecimal (const std::string& text)
{
    std::size_t i = 0;

    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;

    const auto isDigit = [&] { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    std::size_t digits = 0;

    for (; isDigit(); ++i)
        ++digits;

    if (i < text.size() && text[i] == '.')
        for (++i; isDigit(); ++i)
            ++digits;

    return digits > 0 && i == text.size();
}
} // namespace

std::string trim (const std::string& text)
{
    const auto first = text.find_first_not_of (" \t");

    if (first == std::string::npos)
        return {};

    return text.substr (first, text.find_last_not_of (" \t") - first + 1);
}

std::optional<double> parseNumber (const std::string& text)
{
    const auto trimmed = trim (text);

    if (! isPlainDecimal (trimmed))
        return std::nullopt;

    char* end = nullptr;
    // strtod sets errno only on trouble, so it is cleared first. An overflowing digit string, such
    // as 400 nines, comes back with ERANGE and is refused.
    errno = 0;
    const double value = std::strtod (trimmed.c_str(), &end);

    if (errno != 0 || end != trimmed.c_str() + trimmed.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

std::optional<int> parseInteger (const std::string& text)
{
    const auto value = parseNumber (text);

    // "3.0" passes as 3 but "2.5" does not. The bound keeps the cast within int.
    if (! value || *value != std::floor (*value) || std::abs (*value) > 1.0e9)
        return std::nullopt;

    return static_cast<int> (*value);
}

bool takeValue (const std::vector<std::string>& arguments,
                std::size_t& i,
                std::string& option,
                std::string& value,
                std::string& error)
{
    // Only "--" options split at "=". "-x=1" takes the next argument as its value instead.
    if (const auto equals = option.find ('='); option.rfind ("--", 0) == 0 && equals != std::string::npos)
    {
        value = option.substr (equals + 1);
        option = option.substr (0, equals);
        return true;
    }

    if (i + 1 < arguments.size())
    {
        // The caller's loop resumes after the value, not on it.
        value = arguments[++i];
        return true;
    }

    error = option + " needs a value";
    return false;
}

bool takeHelpOrVersion (const std::string& argument, bool& help, bool& version)
{
    // With no "=", find gives npos and substr keeps the whole argument.
    if (argument == "-h" || argument.substr (0, argument.find ('=')) == "--help")
        return help = true;

    if (argument == "--version")
        return version = true;

    return false;
}

bool checkFileName (const std::string& option, const std::string& value, std::string& error)
{
    // A lone "-" passes. The result is read from error, so an error already set on entry also
    // gives false.
    if (value.empty())
        error = option + " needs a file name";
    else if (value.size() > 1 && value.front() == '-')
        error = option + " needs a file name, not \"" + value + "\", which looks like an option (write ./" + value +
                " for a file of that name)";

    return error.empty();
}

std::string formatNumber (double value)
{
    std::ostringstream stream;
    // Default stream output has six significant digits: 120 gives "120", -0.45 gives "-0.45".
    stream << value;
    return stream.str();
}

} // namespace quaverline::arguments
