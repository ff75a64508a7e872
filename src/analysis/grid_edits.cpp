/*
 * Each edit works on a copy and returns it, so the caller's grid stays as it was and edits can be
 * chained. firstDownbeat is an index into beats, so an edit that adds or drops beats has to
 * renumber it as well. The lookups search by halving and need the beats in rising order.
 */
#include "analysis/grid_edits.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rz::analysis {

namespace {

// Falls back from the tempo to the mean spacing of the beats, and to half a second when there are
// fewer than two.
double beatLength(const BeatGrid& grid) {
    if (grid.tempo > 0) {
        return 60.0 / grid.tempo;
    }
    return grid.beats.size() > 1 ? (grid.beats.back() - grid.beats.front()) /
                                       static_cast<double>(grid.beats.size() - 1)
                                 : 0.5;
}

// The grid must not be empty, or the index would wrap below zero; both callers check. A tie goes
// to the later beat: between beats at 1.0 and 2.0, 1.5 gives 2.0.
std::size_t nearestIndex(const BeatGrid& grid, double seconds) {
    const auto after = std::lower_bound(grid.beats.begin(), grid.beats.end(), seconds);
    std::size_t i = static_cast<std::size_t>(after - grid.beats.begin());
    if (i == grid.beats.size() ||
        (i > 0 && seconds - grid.beats[i - 1] < grid.beats[i] - seconds)) {
        --i;
    }
    return i;
}

}  // namespace

BeatGrid movedGrid(const BeatGrid& grid, double seconds) {
    BeatGrid moved = grid;
    for (double& beat : moved.beats) {
        beat += seconds;
    }
    return moved;
}

BeatGrid gridAtTempo(const BeatGrid& grid, double tempo, double length) {
    if (tempo <= 0 || length <= 0) {
        return grid;
    }
    const double step = 60.0 / tempo;
    const bool anchored =
        grid.firstDownbeat >= 0 && static_cast<std::size_t>(grid.firstDownbeat) < grid.beats.size();
    const double anchor = anchored ? grid.beats[grid.firstDownbeat] : 0.0;
    BeatGrid even = grid;
    even.tempo = tempo;
    even.beats.clear();
    // Whole steps that fit between zero and the anchor. With the anchor at 1.3 and a step of 0.5
    // that is 2: the beats start at 0.3 and the anchor has index 2.
    const auto before = static_cast<long>(std::floor(anchor / step));
    for (long k = -before; anchor + k * step < length; ++k) {
        even.beats.push_back(anchor + k * step);
    }
    even.firstDownbeat = static_cast<int>(before);
    return even;
}

BeatGrid halvedTempo(const BeatGrid& grid) {
    BeatGrid half = grid;
    half.beats.clear();
    // Keeping the indices of the downbeat's own parity keeps the downbeat: for 5, beats 1, 3 and 5
    // stay, and 5 / 2 = 2 is its new index.
    const int parity = ((grid.firstDownbeat % 2) + 2) % 2;
    for (std::size_t i = parity; i < grid.beats.size(); i += 2) {
        half.beats.push_back(grid.beats[i]);
    }
    half.tempo = grid.tempo / 2;
    half.firstDownbeat = grid.firstDownbeat / 2;
    return half;
}

BeatGrid doubledTempo(const BeatGrid& grid) {
    BeatGrid twice = grid;
    twice.beats.clear();
    for (std::size_t i = 0; i < grid.beats.size(); ++i) {
        twice.beats.push_back(grid.beats[i]);
        // The last beat has no successor, so one is assumed a beat length on. Each beat thus
        // yields exactly two, and old index i becomes 2i.
        const double next =
            i + 1 < grid.beats.size() ? grid.beats[i + 1] : grid.beats[i] + beatLength(grid);
        twice.beats.push_back((grid.beats[i] + next) / 2);
    }
    twice.tempo = grid.tempo * 2;
    twice.firstDownbeat = grid.firstDownbeat * 2;
    return twice;
}

BeatGrid withMeter(const BeatGrid& grid, int beatsPerBar) {
    BeatGrid metered = grid;
    // With 0 no beat would count as a downbeat, and barsFrom() would find no bars.
    metered.beatsPerBar = std::max(beatsPerBar, 1);
    return metered;
}

BeatGrid withFirstBarAt(const BeatGrid& grid, double seconds) {
    BeatGrid moved = grid;
    if (!grid.empty()) {
        moved.firstDownbeat = static_cast<int>(nearestIndex(grid, seconds));
    }
    return moved;
}

double nearestBeat(const BeatGrid& grid, double seconds) {
    return grid.empty() ? seconds : grid.beats[nearestIndex(grid, seconds)];
}

std::pair<double, double> barsFrom(const BeatGrid& grid, double seconds, int bars) {
    const std::vector<double> downbeats = grid.downbeats();
    if (downbeats.empty() || bars <= 0) {
        return {seconds, seconds};
    }
    const double bar = beatLength(grid) * grid.beatsPerBar;
    // The bar's start at or before `seconds` (a few milliseconds late still count as on it).
    constexpr double kOnIt = 0.02;
    auto at = std::upper_bound(downbeats.begin(), downbeats.end(), seconds + kOnIt);
    long index = static_cast<long>(at - downbeats.begin()) - 1;
    // Carries the bars on at an even length beyond both ends. With downbeats at 1, 3 and 5 and
    // bars of 2 seconds, index 5 lies at 5 + 3 * 2 = 11.
    const auto downbeat = [&](long k) {
        if (k < 0) {
            return downbeats.front() + static_cast<double>(k) * bar;
        }
        const long last = static_cast<long>(downbeats.size()) - 1;
        return k <= last ? downbeats[k] : downbeats.back() + static_cast<double>(k - last) * bar;
    };
    if (index < 0) {
        index = static_cast<long>(std::floor((seconds + kOnIt - downbeats.front()) / bar));
    }
    // In the upbeat the bar may begin before the track; its start is then cut to 0 while its end
    // stays, so the span is shorter than `bars` bars.
    return {std::max(downbeat(index), 0.0), downbeat(index + bars)};
}

}  // namespace rz::analysis
