#include "tools/pulses/SwingGrid.h"

#include "engine/Swing.h"
#include "tools/pulses/Median.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quaverline
{

namespace
{
/** Where a place (counted from a pair's start, 0 or more) is played, in
    straight spacings: Quaverline Sync's swing with a pair of pulsesPerPair
    spacings and no bar to cut a pair short.
*/
double swungPosition (long place, const SwingGrid& grid) noexcept
{
    const Swing swing (grid.swing, double (grid.pulsesPerPair));
    return swing.playedOf (double (place), 0.0, std::numeric_limits<double>::infinity());
}
} // namespace

double SwingGrid::positionOf (long place) const noexcept
{
    if (pulsesPerPair < 2)
        return double (place);

    return swungPosition (place + phase, *this) - swungPosition (phase, *this);
}

std::optional<SwingOfGaps> swingOfGaps (const std::vector<double>& gaps)
{
    if (gaps.size() < 8)
        return std::nullopt;

    // Two kinds of gap, by two means in the gaps near the median (a swing of
    // 75 % makes the long gap three times the short one), from the quartiles,
    // so that a missing or an extra pulse does not take a kind to itself.
    const double typical = median (gaps);
    const auto near = [typical] (double gap) { return gap > typical / 3.5 && gap < typical * 3.5; };
    std::vector<double> sorted (gaps);
    std::sort (sorted.begin(), sorted.end());
    double shortGap = sorted[sorted.size() / 4];
    double longGap = sorted[sorted.size() * 3 / 4];

    // Each kind's median, which a gap left by a missing pulse does not move.
    for (int round = 0; round < 20; ++round)
    {
        std::vector<double> shorts, longs;

        for (const double gap : gaps)
            if (near (gap))
                (gap * gap > shortGap * longGap ? longs : shorts).push_back (gap); // nearer on a log scale

        if (shorts.empty() || longs.empty())
            return std::nullopt;

        shortGap = median (shorts);
        longGap = median (longs);
    }

    if (longGap < 1.08 * shortGap)
        return std::nullopt;

    // The runs of each kind: all but the first and last, which may be cut.
    std::vector<int> runs;
    int run = 0, longs = 0, counted = 0;
    bool lastLong = false;

    for (size_t k = 0; k < gaps.size(); ++k)
    {
        if (! near (gaps[k]))
        {
            run = 0;
            continue;
        }

        const bool isLong = gaps[k] * gaps[k] > shortGap * longGap;
        longs += isLong ? 1 : 0;
        ++counted;

        if (run > 0 && isLong != lastLong)
        {
            runs.push_back (run);
            run = 0;
        }

        lastLong = isLong;
        ++run;
    }

    if (runs.size() < 3 || longs < counted * 35 / 100 || longs > counted * 65 / 100)
        return std::nullopt;

    runs.erase (runs.begin());
    const int length = int (median (std::vector<double> (runs.begin(), runs.end())));
    const auto alike = std::count (runs.begin(), runs.end(), length);

    if (length < 1 || alike * 10 < int (runs.size()) * 8)
        return std::nullopt;

    return SwingOfGaps { longGap / (longGap + shortGap), 2 * length, (longGap + shortGap) / 2.0 };
}

} // namespace quaverline
