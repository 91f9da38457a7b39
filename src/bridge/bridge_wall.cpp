#include "bridge/bridge_wall.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "base/print.h"
#include "platform/clock.h"

namespace {

// Above this many combinations the user is told that solving may take a while.
constexpr uint64_t kPatienceLimit = 0x80000;
// A free segment is magnetized only to one at most this far away.
constexpr double kMagnetRange = 65535.0;
constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

bool isReverse(const BridgeWall& a, const BridgeWall& b) {
    return a.x1 == b.x2 && a.y1 == b.y2 && a.x2 == b.x1 && a.y2 == b.y1;
}

uint64_t saturatingProduct(uint64_t a, uint64_t b) {
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a) {
        return std::numeric_limits<uint64_t>::max();
    }
    return a * b;
}

void freeCandidates(BridgeList& list) {
    for (BridgeWall& wall : list) {
        std::vector<uint32_t>().swap(wall.candidates);
        wall.numCandidates = 0;
        wall.used = 0;
    }
}

bool allChosenOnce(const BridgeList& list) {
    for (const BridgeWall& wall : list) {
        if (!wall.used || wall.next == -1)
            return false;
    }
    return true;
}

// Matching of the open segments to distinct predecessors, with each step of
// the choice from the most significant digit down checked for a completion.
class PredecessorMatching {
  public:
    PredecessorMatching(const BridgeList& list, const std::vector<uint32_t>& open,
                        const std::vector<uint8_t>& taken)
        : list_(list),
          open_(open),
          blocked_(taken),
          active_(open.size(), 1),
          choice_(open.size(), kNone),
          owner_(list.size(), kNone),
          mark_(list.size(), 0) {}

    // A predecessor for every open segment, all distinct and none taken.
    bool complete() {
        for (uint32_t w = 0; w < open_.size(); ++w) {
            if (!augment(w))
                return false;
        }
        return true;
    }

    // Gives open segment w the predecessor c for good when the segments still
    // active can then all get distinct predecessors; otherwise changes nothing.
    bool tryFix(uint32_t w, uint32_t c) {
        if (blocked_[c])
            return false;
        const uint32_t previous = choice_[w];
        if (previous == c) {
            settle(w, c);
            return true;
        }
        const uint32_t rival = owner_[c];
        owner_[previous] = kNone;
        choice_[w] = c;
        owner_[c] = w;
        settle(w, c);
        if (rival == kNone)
            return true;
        choice_[rival] = kNone;
        if (augment(rival))
            return true;
        // No way round: put everything back.
        choice_[rival] = c;
        owner_[c] = rival;
        choice_[w] = previous;
        owner_[previous] = w;
        blocked_[c] = 0;
        active_[w] = 1;
        return false;
    }

    uint32_t choiceOf(uint32_t w) const { return choice_[w]; }

  private:
    void settle(uint32_t w, uint32_t c) {
        blocked_[c] = 1;
        active_[w] = 0;
    }

    const std::vector<uint32_t>& candidatesOf(uint32_t w) const {
        return list_[open_[w]].candidates;
    }

    // One augmenting path from the unmatched active segment start, searched
    // depth first without recursion (sectors can have thousands of segments).
    bool augment(uint32_t start) {
        ++stamp_;
        struct Step {
            uint32_t w;
            size_t next;   // the next candidate of w to look at
            uint32_t via;  // the candidate through which w was reached
        };
        std::vector<Step> path{{start, 0, kNone}};
        while (!path.empty()) {
            Step& step = path.back();
            const std::vector<uint32_t>& candidates = candidatesOf(step.w);
            if (step.next == candidates.size()) {
                path.pop_back();
                continue;
            }
            const uint32_t c = candidates[step.next++];
            if (blocked_[c] || mark_[c] == stamp_)
                continue;
            mark_[c] = stamp_;
            const uint32_t holder = owner_[c];
            if (holder == kNone) {
                // Shift every choice along the path by one.
                uint32_t free = c;
                for (size_t i = path.size(); i-- > 0;) {
                    const uint32_t w = path[i].w;
                    choice_[w] = free;
                    owner_[free] = w;
                    free = path[i].via;
                }
                return true;
            }
            if (active_[holder])
                path.push_back({holder, 0, c});
        }
        return false;
    }

    const BridgeList& list_;
    const std::vector<uint32_t>& open_;
    std::vector<uint8_t> blocked_;  // taken by a fixed or a settled segment
    std::vector<uint8_t> active_;   // open segment whose choice is not settled
    std::vector<uint32_t> choice_;  // open segment -> predecessor
    std::vector<uint32_t> owner_;   // predecessor -> open segment
    std::vector<uint32_t> mark_;    // visited in the current search
    uint32_t stamp_ = 0;
};

}  // namespace

void releaseBridgeList(BridgeList& list) {
    BridgeList().swap(list);
}

int32_t dropDanglingSegments(BridgeList& list) {
    // Segments per start point, per end point, and per exact segment, so that
    // a segment's own reverses can be taken out of the counts at its ends.
    using Point = std::pair<int32_t, int32_t>;
    using Key = std::pair<Point, Point>;
    std::map<Point, int32_t> starting, ending;
    std::map<Key, int32_t> exact;
    auto startOf = [](const BridgeWall& w) { return Point{w.x1, w.y1}; };
    auto endOf = [](const BridgeWall& w) { return Point{w.x2, w.y2}; };
    for (const BridgeWall& w : list) {
        ++starting[startOf(w)];
        ++ending[endOf(w)];
        ++exact[{startOf(w), endOf(w)}];
    }
    std::vector<uint8_t> dropped(list.size(), 0);
    int32_t count = 0;
    for (bool changed = true; changed;) {
        changed = false;
        std::vector<size_t> round;
        for (size_t i = 0; i < list.size(); ++i) {
            if (dropped[i])
                continue;
            const BridgeWall& w = list[i];
            const int32_t reverses = exact[{endOf(w), startOf(w)}];
            const bool hasPredecessor = ending[startOf(w)] - reverses > 0;
            const bool hasSuccessor = starting[endOf(w)] - reverses > 0;
            if (!hasPredecessor || !hasSuccessor)
                round.push_back(i);
        }
        for (size_t i : round) {
            const BridgeWall& w = list[i];
            dropped[i] = 1;
            --starting[startOf(w)];
            --ending[endOf(w)];
            --exact[{startOf(w), endOf(w)}];
            ++count;
            changed = true;
        }
    }
    if (count == 0)
        return 0;
    BridgeList kept;
    kept.reserve(list.size() - static_cast<size_t>(count));
    for (size_t i = 0; i < list.size(); ++i) {
        if (!dropped[i])
            kept.push_back(std::move(list[i]));
    }
    list.swap(kept);
    return count;
}

namespace {

// Exact links: for every segment, the segments ending where it starts, in
// list order. Marks each segment that some segment reaches in isCandidate.
void linkExactly(BridgeList& list, std::vector<uint8_t>& isCandidate) {
    const uint32_t count = static_cast<uint32_t>(list.size());
    // Sorting by end point finds them without comparing every pair.
    std::vector<uint32_t> byEnd(count);
    for (uint32_t j = 0; j < count; ++j)
        byEnd[j] = j;
    auto endLess = [&](uint32_t a, uint32_t b) {
        const BridgeWall& p = list[a];
        const BridgeWall& q = list[b];
        if (p.x2 != q.x2)
            return p.x2 < q.x2;
        if (p.y2 != q.y2)
            return p.y2 < q.y2;
        return a < b;
    };
    std::sort(byEnd.begin(), byEnd.end(), endLess);
    for (uint32_t i = 0; i < count; ++i) {
        BridgeWall& wall = list[i];
        wall.candidates.clear();
        auto first = std::partition_point(byEnd.begin(), byEnd.end(), [&](uint32_t j) {
            const BridgeWall& q = list[j];
            return q.x2 < wall.x1 || (q.x2 == wall.x1 && q.y2 < wall.y1);
        });
        for (auto it = first; it != byEnd.end(); ++it) {
            const BridgeWall& q = list[*it];
            if (q.x2 != wall.x1 || q.y2 != wall.y1)
                break;
            if (isReverse(q, wall))
                continue;
            wall.candidates.push_back(*it);
            isCandidate[*it] = 1;
        }
        wall.numCandidates = static_cast<int32_t>(wall.candidates.size());
    }
}

// A segment that nothing reaches takes the nearest segment that nothing has
// taken yet, measured from its own end point.
void magnetize(BridgeList& list, std::vector<uint8_t>& isCandidate) {
    const uint32_t count = static_cast<uint32_t>(list.size());
    for (uint32_t i = 0; i < count; ++i) {
        BridgeWall& wall = list[i];
        if (wall.numCandidates != 0)
            continue;
        uint32_t best = kNone;
        double bestDistance = kMagnetRange;
        for (uint32_t j = 0; j < count; ++j) {
            const BridgeWall& other = list[j];
            if (isCandidate[j] || isReverse(other, wall))
                continue;
            const double dx = static_cast<double>(wall.x2) - other.x1;
            const double dy = static_cast<double>(wall.y2) - other.y1;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d <= bestDistance) {
                best = j;
                bestDistance = d;
            }
        }
        if (best == kNone || best == i) {
            printMessage(0, "Link:: unable to link wall[%i] to anything", i);
            continue;
        }
        printMessage(0, "Link:: magnetized wall[%i] to wall[%i] (%f units away)", i, best,
                     bestDistance);
        wall.candidates.assign(1, best);
        wall.numCandidates = 1;
        isCandidate[best] = 1;
    }
}

// The number of combinations of candidates, and each segment's place value
// in the combination number (0 for a segment of one candidate).
uint64_t countCombinations(BridgeList& list) {
    uint64_t product = 1;
    uint64_t place = 1;
    for (BridgeWall& wall : list) {
        const uint64_t n = static_cast<uint64_t>(wall.numCandidates);
        product = saturatingProduct(product, n);
        wall.radix = 0;
        if (n != 1) {
            wall.radix = place;
            place = saturatingProduct(place, n);
        }
    }
    return product;
}

// The one combination: every segment takes its only candidate.
bool solveSingle(BridgeList& list) {
    for (BridgeWall& wall : list) {
        if (wall.candidates.empty())
            continue;
        wall.next = static_cast<int32_t>(wall.candidates[0]);
        list[wall.candidates[0]].used = 1;
    }
    const bool ok = allChosenOnce(list);
    freeCandidates(list);
    return ok;
}

// Segments with one candidate are fixed; the others are the digits of the
// combination number, the first open segment the least significant, and are
// listed in open. False when the fixed segments already rule out every
// combination.
bool fixSingleCandidates(BridgeList& list, std::vector<uint8_t>& taken,
                         std::vector<uint32_t>& open) {
    const uint32_t count = static_cast<uint32_t>(list.size());
    bool ok = true;
    for (uint32_t i = 0; i < count; ++i) {
        BridgeWall& wall = list[i];
        if (wall.numCandidates == 1) {
            const uint32_t c = wall.candidates[0];
            wall.next = static_cast<int32_t>(c);
            // Two fixed segments with the same predecessor rule out every combination.
            if (taken[c])
                ok = false;
            taken[c] = 1;
        } else if (wall.numCandidates == 0) {
            ok = false;
        } else {
            open.push_back(i);
        }
    }
    return ok;
}

// Chooses the digits of the open segments: the first combination the
// counting order accepts is the one whose most significant digit is
// smallest, then the next one, and so on: fix the digits from the last open
// segment down, each to its first candidate that still leaves a complete
// assignment of the rest.
bool chooseOpenSegments(BridgeList& list, const std::vector<uint32_t>& open,
                        std::vector<uint8_t>& taken) {
    PredecessorMatching matching(list, open, taken);
    bool ok = matching.complete();
    for (size_t w = open.size(); ok && w-- > 0;) {
        bool fixed = false;
        for (uint32_t c : list[open[w]].candidates) {
            if (matching.tryFix(static_cast<uint32_t>(w), c)) {
                fixed = true;
                break;
            }
        }
        ok = fixed;  // cannot fail after a complete matching; kept as a guard
    }
    if (ok) {
        for (size_t w = 0; w < open.size(); ++w) {
            list[open[w]].next = static_cast<int32_t>(matching.choiceOf(static_cast<uint32_t>(w)));
        }
    }
    return ok;
}

}  // namespace

uint64_t Link(BridgeList& list) {
    if (list.size() < 3)
        return 0;
    const uint32_t count = static_cast<uint32_t>(list.size());

    std::vector<uint8_t> isCandidate(count, 0);
    linkExactly(list, isCandidate);
    magnetize(list, isCandidate);
    return countCombinations(list);
}

bool Solver(BridgeList& list, uint64_t combinations) {
    if (list.size() < 3 || combinations == 0)
        return false;
    const uint32_t count = static_cast<uint32_t>(list.size());

    if (combinations == 1)
        return solveSingle(list);

    const bool patience = combinations > kPatienceLimit;
    double started = 0;
    if (patience) {
        printMessage(0, "Solver:: found %i combinations, this may take a while...",
                     std::to_string(combinations - 1));
        started = clockSeconds();
    }

    std::vector<uint8_t> taken(count, 0);
    std::vector<uint32_t> open;
    bool ok = fixSingleCandidates(list, taken, open);
    if (ok)
        ok = chooseOpenSegments(list, open, taken);

    if (ok) {
        for (BridgeWall& wall : list) {
            if (wall.next >= 0)
                list[static_cast<size_t>(wall.next)].used = 1;
        }
        ok = allChosenOnce(list);
    }
    if (!ok) {
        for (uint32_t i = 0; i < count; ++i) {
            if (list[i].numCandidates != 1)
                list[i].next = -1;
        }
    } else if (patience) {
        printMessage(0, "Solver:: solved in %t... thank you for your patience",
                     clockSeconds() - started);
    }
    freeCandidates(list);
    return ok;
}

void bridgeSectorWallSort(BridgeList& list) {
    printMessage(2, "[[bridgeSectorWallSort]]");
    if (list.size() < 3) {
        releaseBridgeList(list);
        printMessage(2, "//");
        return;
    }
    const int32_t count = static_cast<int32_t>(list.size());
    printMessage(2, ".numWalls = %i", count);

    // The walls in loop order: order[k] is the wall that comes k-th, next[k]
    // the place its successor takes.
    std::vector<int32_t> order(static_cast<size_t>(count)), next(static_cast<size_t>(count));
    int32_t cur = 0;
    int32_t loopStart = 0;
    auto visited = [&](int32_t i) { return i < 0 || i >= count || list[i].used != 0; };
    for (int32_t k = 0; k < count; ++k) {
        BridgeWall& from = list[static_cast<size_t>(cur)];
        order[static_cast<size_t>(k)] = cur;
        int32_t& to = next[static_cast<size_t>(k)];
        from.used = 1;
        cur = from.next;
        if (k == count - 1) {
            to = loopStart;
        } else if (!visited(cur)) {
            to = k + 1;
        } else {
            // The cycle is closed: the next one starts at the first segment not
            // visited yet, counting on from where this one ended.
            to = loopStart;
            loopStart = k + 1;
            if (cur < 0 || cur >= count)
                cur = 0;
            for (int32_t step = 0; step < count && visited(cur); ++step)
                cur = (cur + 1) % count;
        }
    }
    // Each wall keeps its ends and textures and nothing of the linking; the
    // walls are then moved into loop order in place, cycle by cycle, so that
    // a sector's walls are never held twice.
    freeCandidates(list);
    std::vector<bool> placed(static_cast<size_t>(count), false);
    for (int32_t start = 0; start < count; ++start) {
        if (placed[static_cast<size_t>(start)])
            continue;
        BridgeWall held = std::move(list[static_cast<size_t>(start)]);
        int32_t k = start;
        while (true) {
            placed[static_cast<size_t>(k)] = true;
            const int32_t from = order[static_cast<size_t>(k)];
            if (from == start) {
                list[static_cast<size_t>(k)] = std::move(held);
                break;
            }
            list[static_cast<size_t>(k)] = std::move(list[static_cast<size_t>(from)]);
            k = from;
        }
    }
    for (int32_t k = 0; k < count; ++k) {
        BridgeWall& wall = list[static_cast<size_t>(k)];
        wall.next = next[static_cast<size_t>(k)];
        wall.radix = 0;
    }
    for (int32_t k = 0; k < count; ++k) {
        const BridgeWall& wall = list[static_cast<size_t>(k)];
        printMessage(2, ".wall[%i]=(%i, %i), pt2=%i", k, wall.x1, wall.y1, wall.next);
    }
    printMessage(2, "//");
}
