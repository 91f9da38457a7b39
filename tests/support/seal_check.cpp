#include "support/seal_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace {

struct Plane {
    CheckPoint normal;
    double distance;
};

class Grid {
  public:
    Grid(const MapCheck& check, double cell) : cell_(cell) {
        lo_ = {1e300, 1e300, 1e300};
        CheckPoint hi = {-1e300, -1e300, -1e300};
        for (const CheckedBrush& b : check.brushes) {
            for (const CheckedFace& f : b.faces) {
                for (const CheckPoint& p : f.winding) {
                    for (int k = 0; k < 3; ++k) {
                        lo_[k] = std::min(lo_[k], p[k]);
                        hi[k] = std::max(hi[k], p[k]);
                    }
                }
            }
        }
        if (!(lo_[0] <= hi[0]))
            return;
        // One free layer of cells on every side: the fill reaching it has
        // left the level.
        for (int k = 0; k < 3; ++k) {
            lo_[k] -= 1.5 * cell;
            size_[k] = static_cast<int64_t>(std::ceil((hi[k] + 1.5 * cell - lo_[k]) / cell));
        }
        solid_.assign(static_cast<size_t>(count()), 0);
    }

    int64_t count() const { return size_[0] * size_[1] * size_[2]; }
    int64_t index(int64_t x, int64_t y, int64_t z) const {
        return (z * size_[1] + y) * size_[0] + x;
    }
    int64_t cellOf(double v, int k) const {
        return std::clamp<int64_t>(static_cast<int64_t>(std::floor((v - lo_[k]) / cell_)), 0,
                                   size_[k] - 1);
    }
    CheckPoint centre(int64_t i) const {
        const int64_t x = i % size_[0], y = (i / size_[0]) % size_[1],
                      z = i / (size_[0] * size_[1]);
        return {lo_[0] + (x + 0.5) * cell_, lo_[1] + (y + 0.5) * cell_, lo_[2] + (z + 0.5) * cell_};
    }
    bool border(int64_t i) const {
        const int64_t x = i % size_[0], y = (i / size_[0]) % size_[1],
                      z = i / (size_[0] * size_[1]);
        return x == 0 || y == 0 || z == 0 || x == size_[0] - 1 || y == size_[1] - 1 ||
               z == size_[2] - 1;
    }

    // Marks every cell that some part of the brush lies in. A cell just
    // touching a face is left free, so that brushes meeting a cell's side
    // exactly do not close it.
    void addBrush(const CheckedBrush& brush) {
        std::vector<Plane> planes;
        CheckPoint bmin = {1e300, 1e300, 1e300}, bmax = {-1e300, -1e300, -1e300};
        for (const CheckedFace& f : brush.faces) {
            planes.push_back({f.normal, f.distance});
            for (const CheckPoint& p : f.winding) {
                for (int k = 0; k < 3; ++k) {
                    bmin[k] = std::min(bmin[k], p[k]);
                    bmax[k] = std::max(bmax[k], p[k]);
                }
            }
        }
        if (planes.empty() || !(bmin[0] <= bmax[0]))
            return;
        const double half = cell_ * 0.49;
        int64_t from[3], to[3];
        for (int k = 0; k < 3; ++k) {
            from[k] = cellOf(bmin[k], k);
            to[k] = cellOf(bmax[k], k);
        }
        for (int64_t z = from[2]; z <= to[2]; ++z) {
            for (int64_t y = from[1]; y <= to[1]; ++y) {
                for (int64_t x = from[0]; x <= to[0]; ++x) {
                    const int64_t i = index(x, y, z);
                    if (solid_[i])
                        continue;
                    const CheckPoint c = centre(i);
                    bool inside = true;
                    for (const Plane& p : planes) {
                        const double reach =
                            half * (std::fabs(p.normal[0]) + std::fabs(p.normal[1]) +
                                    std::fabs(p.normal[2]));
                        const double d = p.normal[0] * c[0] + p.normal[1] * c[1] +
                                         p.normal[2] * c[2] - p.distance;
                        if (d - reach >= 0) {
                            inside = false;
                            break;
                        }
                    }
                    if (inside)
                        solid_[i] = 1;
                }
            }
        }
    }

    bool solid(int64_t i) const { return solid_[i] != 0; }
    double cell() const { return cell_; }
    int64_t size(int k) const { return size_[k]; }

  private:
    double cell_;
    CheckPoint lo_ = {};
    int64_t size_[3] = {0, 0, 0};
    std::vector<uint8_t> solid_;
};

// The height of the brush's top at (x, y): the lowest of its upward faces there.
double topAt(const CheckedBrush& brush, double x, double y) {
    double top = 1e300;
    for (const CheckedFace& f : brush.faces) {
        if (f.normal[2] > 1e-6)
            top = std::min(top, (f.distance - f.normal[0] * x - f.normal[1] * y) / f.normal[2]);
    }
    return top;
}

}  // namespace

std::string SealCheck::report() const {
    char text[256];
    if (seeds == 0)
        return "no sector gave the fill a starting cell";
    if (!leaked)
        return "sealed";
    std::snprintf(text, sizeof text,
                  "leak: the fill from sector[%d] at (%.2f %.2f %.2f) reached the border at "
                  "(%.2f %.2f %.2f)",
                  leakSector, leakSeed[0], leakSeed[1], leakSeed[2], leakExit[0], leakExit[1],
                  leakExit[2]);
    return text;
}

namespace {

// The first brush of each sector in the run of brushes that starts at from,
// while the sector numbers do not fall; where that run ends goes to end.
std::map<int32_t, int32_t> firstOfRun(const MapCheck& check, size_t from, size_t* end) {
    std::map<int32_t, int32_t> first;
    int32_t last = -1;
    size_t b = from;
    for (; b < check.brushes.size(); ++b) {
        const int32_t s = check.brushes[b].sector;
        if (s < last)
            break;
        if (s > last)
            first[s] = static_cast<int32_t>(b);
        last = s;
    }
    if (end)
        *end = b;
    return first;
}

// The height of the brush's bottom at (x, y): the highest of its downward faces there.
double bottomAt(const CheckedBrush& brush, double x, double y) {
    double bottom = -1e300;
    for (const CheckedFace& f : brush.faces) {
        if (f.normal[2] < -1e-6)
            bottom =
                std::max(bottom, (f.distance - f.normal[0] * x - f.normal[1] * y) / f.normal[2]);
    }
    return bottom;
}

}  // namespace

std::vector<int32_t> firstFloorBrushes(const MapCheck& check) {
    std::vector<int32_t> first;
    for (const auto& [sector, brush] : firstOfRun(check, 0, nullptr))
        first.push_back(brush);
    return first;
}

SealCheck checkSeal(const MapCheck& check, double cell) {
    SealCheck result;
    Grid grid(check, cell);
    result.cells = grid.count();
    if (result.cells == 0)
        return result;
    for (const CheckedBrush& b : check.brushes)
        grid.addBrush(b);

    std::vector<uint8_t> visited(static_cast<size_t>(result.cells), 0);
    std::vector<int64_t> stack;
    const int64_t sx = grid.size(0), sy = grid.size(1), sz = grid.size(2);
    // Ceilings follow the floors, in sector order again.
    size_t ceilingsFrom = 0;
    const std::map<int32_t, int32_t> floors = firstOfRun(check, 0, &ceilingsFrom);
    const std::map<int32_t, int32_t> ceilings = firstOfRun(check, ceilingsFrom, nullptr);
    for (const auto& [sector, b] : floors) {
        const CheckedBrush& floor = check.brushes[b];
        if (floor.footprint.empty())
            continue;
        double cx = 0, cy = 0;
        for (const auto& p : floor.footprint) {
            cx += p[0];
            cy += p[1];
        }
        cx /= floor.footprint.size();
        cy /= floor.footprint.size();
        const double top = topAt(floor, cx, cy);
        // A sector whose ceiling comes down to its floor or below has no
        // room to start in.
        const auto ceiling = ceilings.find(sector);
        if (ceiling != ceilings.end() && bottomAt(check.brushes[ceiling->second], cx, cy) <= top)
            continue;
        // The first free cell that starts less than a cell above the floor;
        // a room lower than that gives no start. A free cell starting higher
        // could lie above a closed door's ceiling, outside.
        const int64_t x = grid.cellOf(cx, 0), y = grid.cellOf(cy, 1);
        int64_t start = -1;
        for (int64_t z = grid.cellOf(top + cell * 1e-3, 2);
             z < sz && grid.centre(grid.index(x, y, z))[2] - cell / 2 < top + cell * 0.99; ++z) {
            if (!grid.solid(grid.index(x, y, z))) {
                start = grid.index(x, y, z);
                break;
            }
        }
        if (start < 0)
            continue;
        ++result.seeds;
        if (visited[start])
            continue;
        visited[start] = 1;
        stack.assign(1, start);
        while (!stack.empty()) {
            const int64_t i = stack.back();
            stack.pop_back();
            ++result.reached;
            if (grid.border(i)) {
                result.leaked = true;
                result.leakSector = floor.sector;
                result.leakSeed = {cx, cy, top};
                result.leakExit = grid.centre(i);
                return result;
            }
            const int64_t px = i % sx, py = (i / sx) % sy, pz = i / (sx * sy);
            const int64_t next[6][3] = {{px - 1, py, pz}, {px + 1, py, pz}, {px, py - 1, pz},
                                        {px, py + 1, pz}, {px, py, pz - 1}, {px, py, pz + 1}};
            for (const auto& n : next) {
                // Border cells end the fill before their neighbours are asked for.
                const int64_t j = grid.index(n[0], n[1], n[2]);
                if (visited[j] || grid.solid(j))
                    continue;
                visited[j] = 1;
                stack.push_back(j);
            }
        }
    }
    return result;
}
