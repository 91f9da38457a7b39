/*
 * Searches for sector outlines and holes that the slab conversion gets wrong, by building small
 * one-sector maps and converting each of them. Two routes are tried: sector2Area followed by
 * areaClip, and convertSlab on its own. Most searches compare the summed area of the resulting
 * shapes with the outline's area less its holes, and several also check that the shapes are
 * convex. Run state and console capture are shared by all conversions, so each one starts with a
 * reset and closes its capture before results are printed. No case asserts anything: the findings
 * are the printed failures and tallies.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cmath>
#include <algorithm>
#include "area/clip.h"
#include "area/fallback.h"
#include "area/sector_area.h"
#include "base/run_state.h"
#include "platform/console.h"
#include "support/map_fixtures.h"
#include "loops/bridge_clean.h"

namespace {
// Rotates the loop so that it starts at the vertex with the largest x, the smaller y winning a
// tie. The winding is kept: a square (0,0), (64,0), (64,64), (0,64) comes out starting at (64,0).
// An empty loop comes back empty.
FixtureLoop startAtLargestX(FixtureLoop loop) {
    size_t b = 0;
    for (size_t k = 1; k < loop.size(); ++k)
        if (loop[k].first > loop[b].first || (loop[k].first == loop[b].first && loop[k].second < loop[b].second)) b = k;
    std::rotate(loop.begin(), loop.begin() + b, loop.end());
    return loop;
}
// Shoelace sum, signed. With y down, a shape that runs clockwise on screen is positive: (0,0),
// (64,0), (64,64), (0,64) gives 4096. A shape wound the other way would lower a total instead of
// adding to it, and one without vertices adds 0.
double area(const Shape& s) { double a=0; for (int i=0;i<s.numVertices;i++){auto&p=s.vertices[i];auto&q=s.vertices[(i+1)%s.numVertices];a+=p.x*q.y-q.x*p.y;} return a/2; }
// Converts sector 0 by both routes and prints the return codes, console text, shapes and total
// area of each, for comparison by eye. Each route fills an Area of its own, so no shapes of the
// first turn up in the second.
void run(const char* name, MapData map) {
    resetRunState();
    runState().settings.verbosity = 1;
    consoleCaptureBegin();
    Area a;
    int32_t r = sector2Area(map, 0, a, 0);
    // Clipping runs only when sector2Area returned 0; after any other result the shapes are
    // printed unclipped.
    bool ok = r == 0 && areaClip(a);
    std::string out = consoleCaptured();
    consoleCaptureEnd();
    printf("== %s: r=%d ok=%d shapes=%d\n%s", name, r, ok, a.numShapes, out.c_str());
    double tot=0; for (auto& s : a.shapes) { tot += area(s); printf(" shape n=%d area=%g convex=%d :", s.numVertices, area(s), shapeIsConvexClockwise(s)); for (auto&v:s.vertices) printf(" (%g,%g)", v.x, v.y); printf("\n"); }
    printf(" total %g\n", tot);
    Area b;
    resetRunState(); runState().settings.verbosity = 1; consoleCaptureBegin();
    r = convertSlab(map, 0, b, 0);
    out = consoleCaptured(); consoleCaptureEnd();
    printf("-- convertSlab r=%d shapes=%d\n%s", r, b.numShapes, out.c_str());
    tot=0; for (auto& s : b.shapes) { tot += area(s); printf(" shape n=%d area=%g convex=%d :", s.numVertices, area(s), shapeIsConvexClockwise(s)); for (auto&v:s.vertices) printf(" (%g,%g)", v.x, v.y); printf("\n"); }
    printf(" total %g\n", tot);
}
// Works on its own copy of the map and returns it after bridgeClean. The console text of that step
// is dropped, so what run prints comes from the conversions alone.
MapData cleaned(MapData m) { resetRunState(); consoleCaptureBegin(); bridgeClean(m); consoleCaptureEnd(); return m; }
TEST(Scratch, Explore) {
    // The hole spans (40,0)-(56,16) and shares part of the top side, leaving an area of 4096 - 256
    // = 3840.
    run("bc-touch-top", cleaned(MapFixture().sector({squareLoop(0,0,64), holeLoop(40,0,16)}).take()));
    run("bc-corner", cleaned(MapFixture().sector({squareLoop(0,0,64), holeLoop(48,0,16)}).take()));
    // Two 32-unit squares that meet only at (32,32), which the single loop visits twice. The total
    // should be 2 * 1024 = 2048.
    run("bc-fig8", cleaned(MapFixture().sector({{{0,0},{32,0},{32,32},{64,32},{64,64},{32,64},{32,32},{0,32}}}).take()));
    run("bc-fig8b", cleaned(MapFixture().sector({{{0,32},{32,32},{32,0},{64,0},{64,32},{32,32},{32,64},{0,64}}}).take()));
}
// A rectangle counted in cells of 8 map units, from (x0,y0) to (x1,y1), with x1 > x0 and y1 > y0.
struct R { int x0,y0,x1,y1; };
// Converts sector 0 without printing and returns the summed area. Mode 0 takes sector2Area and
// areaClip, any other mode convertSlab. With no shapes at all convex stays true and the area is 0,
// so a caller has to check fail and the area as well.
double eval(MapData& map, int mode, bool& fail, bool& convex) {
    resetRunState(); consoleCaptureBegin();
    Area a; int32_t r;
    if (mode == 0) { r = sector2Area(map, 0, a, 0); fail = r != 0 || !areaClip(a); }
    else { r = convertSlab(map, 0, a, 0); fail = r != 0; }
    consoleCaptureEnd();
    double tot = 0; convex = true;
    // Shapes left with no vertices count neither towards the area nor against convexity.
    for (auto& s : a.shapes) { if (s.numVertices == 0) continue; tot += area(s); if (!shapeIsConvexClockwise(s)) convex = false; }
    return tot;
}

// Monotone chain: sorts the points, then builds one chain from left to right and the other back
// again. Fewer than three distinct points give an empty result, and points all on one line give
// two, so callers must check for a size of at least 3.
std::vector<std::pair<int,int>> hull(std::vector<std::pair<int,int>> p) {
    std::sort(p.begin(), p.end()); p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return {};
    auto cross = [](auto o, auto a, auto b) { return (long)(a.first-o.first)*(b.second-o.second) - (long)(a.second-o.second)*(b.first-o.first); };
    std::vector<std::pair<int,int>> h(2*p.size()); size_t k = 0;
    // Popping on zero as well as on negative turns drops points in the middle of a straight side:
    // (8,0) goes when (16,0) follows (0,0) and (8,0).
    for (size_t i = 0; i < p.size(); ++i) { while (k >= 2 && cross(h[k-2], h[k-1], p[i]) <= 0) k--; h[k++] = p[i]; }
    // The limit t keeps this pass from popping the chain already built. The pass ends on p[0]
    // again, which is why the resize cuts one entry.
    for (size_t i = p.size()-1, t = k+1; i > 0; --i) { while (k >= t && cross(h[k-2], h[k-1], p[i-1]) <= 0) k--; h[k++] = p[i-1]; }
    h.resize(k-1); return h;  // counter-clockwise in y-up = clockwise on screen? check sign
}
// Even-odd test with a ray towards larger x, so the winding doesn't matter. Comparing with > at
// both ends counts a vertex at height y once and skips level edges, which also keeps yj-yi from
// being zero. Points on the border are split: for a square from 0 to 16, x = 0 is inside and x =
// 16 outside.
bool insidePoly(const std::vector<std::pair<int,int>>& poly, double x, double y) {
    bool in = false; size_t n = poly.size();
    for (size_t i = 0, j = n-1; i < n; j = i++) { double xi=poly[i].first, yi=poly[i].second, xj=poly[j].first, yj=poly[j].second;
        if ((yi > y) != (yj > y) && x < (xj-xi)*(y-yi)/(yj-yi)+xi) in = !in; }
    return in;
}
TEST(Scratch, RandomConvex) {
    // The fixed seed makes a run repeatable with the same C library, so a printed case can be
    // found again.
    srand(11);
    int partFail=0, fbBad=0, total=0, mergeFails=0;
    for (int iter = 0; iter < 20000; ++iter) {
        // Corners fall on multiples of 8 from 0 to 64, the same grid as the hole's cells.
        std::vector<std::pair<int,int>> pts; for (int i = 0; i < 6; ++i) pts.push_back({rand()%9*8, rand()%9*8});
        auto h = hull(pts); if (h.size() < 3) continue;
        double oa = 0; for (size_t i=0;i<h.size();++i){auto&p=h[i];auto&q=h[(i+1)%h.size()];oa+=double(p.first)*q.second-double(q.first)*p.second;} oa/=2;
        if (oa < 0) { std::reverse(h.begin(), h.end()); oa = -oa; }
        // The hole may reach cell 10, or 80 map units, past the outline's limit of 64; the
        // sampling below throws such cases out.
        R r{rand()%8, rand()%8, 0, 0}; r.x1 = r.x0 + 1 + rand()%3; r.y1 = r.y0 + 1 + rand()%3;
        // every corner inside or on the outline
        bool ok = true;
        // Samples every half cell, with those on the hole's border pulled in by 0.01. A hole that
        // touches the outline therefore still counts as inside and is tested.
        for (double fx = r.x0; fx <= r.x1 && ok; fx += 0.5) for (double fy = r.y0; fy <= r.y1 && ok; fy += 0.5) {
            // sample points strictly inside the rectangle must be inside the outline
            double sx = fx*8 + (fx==r.x0?0.01:(fx==r.x1?-0.01:0)), sy = fy*8 + (fy==r.y0?0.01:(fy==r.y1?-0.01:0));
            if (!insidePoly(h, sx, sy)) ok = false; }
        if (!ok) continue;
        FixtureLoop outline; for (auto& p : h) outline.push_back(p);
        // The outline goes first and the hole after it with the opposite winding, both starting at
        // their largest x.
        std::vector<FixtureLoop> loops{startAtLargestX(outline), startAtLargestX(reversedLoop({{r.x0*8,r.y0*8},{r.x1*8,r.y0*8},{r.x1*8,r.y1*8},{r.x0*8,r.y1*8}}))};
        // Each cell covers 8 * 8 = 64 square units, so a hole of 2 by 3 cells takes away 384.
        double expect = oa - 64.0*(r.x1-r.x0)*(r.y1-r.y0);
        MapData map = MapFixture().sector(loops).slopes(0,0).take();
        bool f, c;
        // Done here rather than through eval because the console text is wanted for the failure
        // report.
        resetRunState(); consoleCaptureBegin(); Area a; int rr = sector2Area(map,0,a,0); bool clipOk = rr==0 && areaClip(a); std::string msg = consoleCaptured(); consoleCaptureEnd();
        total++;
        // These are also counted in partFail, so partFail minus mergeFails is the number that
        // failed in areaClip.
        if (rr) mergeFails++;
        if (!clipOk) { partFail++; if (partFail < 12) { printf("fail: %s outline", msg.c_str()); for (auto&p:h) printf(" (%d,%d)", p.first,p.second); printf(" hole [%d,%d-%d,%d]\n", r.x0*8,r.y0*8,r.x1*8,r.y1*8);} }
        else { double a0 = 0; bool cv = true; for (auto&s:a.shapes) { if (!s.numVertices) continue; a0 += area(s); cv = cv && shapeIsConvexClockwise(s);} if (!cv || std::fabs(a0-expect) > 1e-6) printf("part silently bad %g %g\n", a0, expect); }
        double a1 = eval(map, 1, f, c);
        if (f || !c || std::fabs(a1 - expect) > 1e-6) { fbBad++; if (fbBad < 10) printf("fallback bad %g exp %g c%d f%d\n", a1, expect, c, f); }
    }
    printf("total %d partFail %d (merge %d) fallbackBad %d\n", total, partFail, mergeFails, fbBad);
}

TEST(Scratch, SquareSearch) {
    int fails = 0, total = 0;
    for (int n : {4, 5}) for (int ex = 0; ex <= 16; ++ex) for (int ey = 0; ey <= 16; ++ey)
    for (int x0 = 0; x0 < 16; ++x0) for (int y0 = 0; y0 < 16; ++y0) for (int sz = 1; x0 + sz <= 16 && y0 + sz <= 16 && sz <= 8; ++sz) {
        FixtureLoop outline = squareLoop(0, 0, 16);
        // The extra vertex lies on the right side, inserted between (16,0) and (16,16), or on the
        // top side, between (0,0) and (16,0). It leaves the outline's area unchanged.
        if (n == 5) { // an extra outline vertex on an edge
            if (!((ex == 16 && ey > 0 && ey < 16) || (ey == 0 && ex > 0 && ex < 16))) continue;
            if (ex == 16) outline.insert(outline.begin() + 2, {ex, ey}); else outline.insert(outline.begin() + 1, {ex, ey});
        } else if (ex || ey) continue;
        if (x0 == 0 && y0 == 0 && sz == 16) continue;
        std::vector<FixtureLoop> loops{startAtLargestX(outline), startAtLargestX(holeLoop(x0, y0, sz))};
        MapData map = MapFixture().sector(loops).slopes(0,0).take();
        resetRunState(); consoleCaptureBegin(); Area a; int rr = sector2Area(map,0,a,0); bool ok = rr==0 && areaClip(a); consoleCaptureEnd();
        total++;
        double a0 = 0; for (auto&s:a.shapes) a0 += area(s);
        if (!ok || std::fabs(a0 - (256 - sz*sz)) > 1e-9) { fails++; if (fails < 30) printf("fail ok=%d n=%d extra (%d,%d) hole (%d,%d) size %d\n", ok, n, ex, ey, x0, y0, sz); }
    }
    printf("square search total %d fails %d\n", total, fails);
}

// Tilted square holes inside a 16-unit square. The corners lie at (a,b) from the centre and at its
// quarter turns, so b = 0 gives a diamond.
TEST(Scratch, TiltedSearch) {
    int fails = 0, total = 0;
    for (int a = 1; a <= 6; ++a) for (int b = 0; b <= 6; ++b)
    for (int cx = 0; cx <= 16; ++cx) for (int cy = 0; cy <= 16; ++cy) {
        FixtureLoop sq{{cx + a, cy + b}, {cx - b, cy + a}, {cx - a, cy - b}, {cx + b, cy - a}};
        // Holes that touch the outline are left out; each corner must lie strictly between 0 and
        // 16.
        bool in = true; for (auto& p : sq) if (p.first <= 0 || p.first >= 16 || p.second <= 0 || p.second >= 16) in = false;
        if (!in) continue;
        // orientation: make it a hole (counter-clockwise on screen)
        double ar = 0; for (size_t i = 0; i < 4; ++i) { auto& p = sq[i]; auto& q = sq[(i+1)%4]; ar += double(p.first)*q.second - double(q.first)*p.second; }
        // The sum is positive for a loop clockwise on screen, which is an outline's winding, so
        // such a loop is reversed to make it a hole.
        if (ar > 0) sq = reversedLoop(sq);
        std::vector<FixtureLoop> loops{startAtLargestX(squareLoop(0, 0, 16)), startAtLargestX(sq)};
        MapData map = MapFixture().sector(loops).slopes(0,0).take();
        resetRunState(); consoleCaptureBegin(); Area ar2; int rr = sector2Area(map,0,ar2,0); bool ok = rr==0 && areaClip(ar2); std::string m = consoleCaptured(); consoleCaptureEnd();
        total++;
        double a0 = 0; for (auto&s:ar2.shapes) a0 += area(s);
        double expect = 256 - (a*a + b*b) * 2.0 * 2.0 / 2.0 * 1.0; // side^2 = (2a)^2/2 + ... compute directly below
        double hs = 0; for (size_t i = 0; i < 4; ++i) { auto& p = sq[i]; auto& q = sq[(i+1)%4]; hs += double(p.first)*q.second - double(q.first)*p.second; }
        // The sum is twice the hole's area, and negative for a hole, hence fabs. For a = 1, b = 0
        // it is 4 in size, the hole's area 2 and the expected rest 254.
        expect = 256 - std::fabs(hs) / 2;
        if (!ok || std::fabs(a0 - expect) > 1e-9) { fails++; if (fails < 30) printf("fail ok=%d (%d,%d) c(%d,%d) %s", ok, a, b, cx, cy, m.c_str()); }
    }
    printf("tilted search total %d fails %d\n", total, fails);
}

TEST(Scratch, DentSearch) {
    int fails = 0, total = 0;
    for (int side = 0; side < 4; ++side) for (int ex = 1; ex < 16; ++ex) for (int ey = 1; ey < 16; ++ey)
    for (int x0 = 1; x0 < 15; ++x0) for (int y0 = 1; y0 < 15; ++y0) for (int sz = 1; x0 + sz < 16 && y0 + sz < 16 && sz <= 6; ++sz) {
        FixtureLoop outline = squareLoop(0, 0, 16);
        // Puts the vertex between corner number side and the next one, pulling that side inwards.
        // For side 3 it is appended, which dents the closing side from (0,16) to (0,0).
        outline.insert(outline.begin() + side + 1, {ex, ey});
        // the hole must stay clear of the dent triangle
        auto in = [&](double px, double py) { std::vector<std::pair<int,int>> poly(outline.begin(), outline.end()); return insidePoly(poly, px, py); };
        bool ok = true;
        for (double fx = x0; fx <= x0 + sz; fx += 0.25) for (double fy = y0; fy <= y0 + sz; fy += 0.25) if (!in(fx, fy)) ok = false;
        if (!ok) continue;
        std::vector<FixtureLoop> loops{startAtLargestX(outline), startAtLargestX(holeLoop(x0, y0, sz))};
        MapData map = MapFixture().sector(loops).slopes(0,0).take();
        resetRunState(); consoleCaptureBegin(); Area a; int rr = sector2Area(map,0,a,0); bool good = rr==0 && areaClip(a); std::string m = consoleCaptured(); consoleCaptureEnd();
        total++;
        // Every failure is counted, but only those with the dent's vertex at the hole's top right
        // corner, or level with it and further right, are printed. That corner is where
        // startAtLargestX makes the hole's loop begin.
        if (!good) { fails++; bool lined = (y0 == ey && ex > x0 + sz) || (ex == x0 + sz && ey == y0); if (lined) printf("fail side %d dent (%d,%d) hole (%d,%d) %d: %s", side, ex, ey, x0, y0, sz, m.c_str()); }
    }
    printf("dent search total %d fails %d\n", total, fails);
}

TEST(Scratch, Fig8Search) {
    int fails = 0, total = 0;
    // lobe A: rectangle ending at corner (cx,cy) = its bottom-right; lobe B starts there (top-left of B), or the mirrored arrangement
    for (int mirror = 0; mirror < 2; ++mirror) for (int w1 = 1; w1 <= 4; ++w1) for (int h1 = 1; h1 <= 4; ++h1) for (int w2 = 1; w2 <= 4; ++w2) for (int h2 = 1; h2 <= 4; ++h2) {
        int cx = w1 * 8, cy = h1 * 8;
        FixtureLoop loop;
        if (!mirror) loop = {{0,0},{cx,0},{cx,cy},{cx+w2*8,cy},{cx+w2*8,cy+h2*8},{cx,cy+h2*8},{cx,cy},{0,cy}};
        else loop = {{0,cy},{cx,cy},{cx,0},{cx+w2*8,0},{cx+w2*8,-h2*8+0},{cx,-h2*8},{cx,0},{0,0}};
        if (mirror) { // make it clockwise on screen: lobes (0,0)-(cx,cy) and (cx,-h2)-(cx+w2,0)
            // The lobes meet at (cx,0), which the loop visits twice; in the other arrangement they
            // meet at (cx,cy).
            loop = {{0,0},{cx,0},{cx,-h2*8},{cx+w2*8,-h2*8},{cx+w2*8,0},{cx,0},{cx,cy},{0,cy}};
        }
        // Tries each of the eight vertices as the start, since the touching corner may then come
        // first, last or in between.
        for (size_t rot = 0; rot < loop.size(); ++rot) {
            FixtureLoop l = loop; std::rotate(l.begin(), l.begin() + rot, l.end());
            for (int largest = 0; largest < 2; ++largest) {
                // With largest set, every rotation comes back to the same loop, as just one vertex
                // has the largest x and the smallest y there.
                FixtureLoop use = largest ? startAtLargestX(l) : l;
                MapData map = MapFixture().sector({use}).slopes(0,0).take();
                resetRunState(); consoleCaptureBegin(); Area a; int rr = sector2Area(map,0,a,0); bool good = rr==0 && areaClip(a); std::string m = consoleCaptured(); consoleCaptureEnd();
                double a0 = 0; bool cv = true; for (auto&s:a.shapes) { if (!s.numVertices) continue; a0 += area(s); cv = cv && shapeIsConvexClockwise(s); }
                double expect = 64.0 * (w1*h1 + w2*h2);
                total++;
                if (!good || !cv || std::fabs(a0 - expect) > 1e-9) { fails++; if (fails < 20) { printf("fig8 fail good=%d cv=%d area %g/%g:", good, cv, a0, expect); for (auto&p:use) printf(" (%d,%d)", p.first, p.second); printf(" %s\n", m.c_str()); } }
                bool f, c; double a1 = eval(map, 1, f, c);
                if (f || !c || std::fabs(a1 - expect) > 1e-9) printf("fallback bad\n");
            }
        }
    }
    printf("fig8 total %d fails %d\n", total, fails);
}
TEST(Scratch, Random) {
    srand(7);
    int partFail=0, partBad=0, fbBad=0, total=0;
    for (int iter = 0; iter < 20000; ++iter) {
        int nh = 1 + rand() % 2;
        std::vector<R> holes;
        // Stops after 50 tries, so a sector can end up with fewer holes than nh.
        for (int tries = 0; tries < 50 && (int)holes.size() < nh; ++tries) {
            R h{rand()%8, rand()%8, 0, 0}; h.x1 = h.x0 + 1 + rand()%3; h.y1 = h.y0 + 1 + rand()%3;
            if (h.x1 > 8 || h.y1 > 8) continue;
            if (h.x0 == 0 && h.y0 == 0 && h.x1 == 8 && h.y1 == 8) continue;
            bool ok = true;
            // Strict comparisons reject only holes that overlap in area. Holes sharing a side or a
            // corner pass, such as cells [0,0-2,2] and [2,0-3,1].
            for (auto& o : holes) if (h.x0 < o.x1 && o.x0 < h.x1 && h.y0 < o.y1 && o.y0 < h.y1) ok = false;
            // a hole touching the outline along a whole side splits nothing; keep those too
            if (ok) holes.push_back(h);
        }
        // Orders the holes by their starting vertex under the rule of startAtLargestX: larger
        // right edge first, then smaller top. Two holes can't tie on both, as they would overlap.
        std::sort(holes.begin(), holes.end(), [](const R& a, const R& b){ return a.x1 != b.x1 ? a.x1 > b.x1 : a.y0 < b.y0; });
        std::vector<FixtureLoop> loops{startAtLargestX(squareLoop(0,0,64))};
        double expect = 64*64;
        for (auto& h : holes) { loops.push_back(startAtLargestX(reversedLoop({{h.x0*8,h.y0*8},{h.x1*8,h.y0*8},{h.x1*8,h.y1*8},{h.x0*8,h.y1*8}}))); expect -= 64.0*(h.x1-h.x0)*(h.y1-h.y0); }
        MapData map = MapFixture().sector(loops).slopes(0,0).take();
        bool f, c;
        double a0 = eval(map, 0, f, c);
        total++;
        // Only failures with a single hole are printed, in cells rather than map units; those with
        // two holes show up in the tally alone.
        if (f) { partFail++; if (holes.size()==1) { auto&h=holes[0]; printf("fail1 [%d,%d-%d,%d]\n", h.x0,h.y0,h.x1,h.y1);} }
        else if (!c || std::fabs(a0 - expect) > 1e-6) { partBad++; if (partBad < 6) { printf("part bad area %g exp %g convex %d:", a0, expect, c); for (auto&h:holes) printf(" [%d,%d-%d,%d]", h.x0,h.y0,h.x1,h.y1); printf("\n"); } }
        double a1 = eval(map, 1, f, c);
        if (f || !c || std::fabs(a1 - expect) > 1e-6) { fbBad++; if (fbBad < 10) { printf("fallback bad area %g exp %g convex %d fail %d:", a1, expect, c, f); for (auto&h:holes) printf(" [%d,%d-%d,%d]", h.x0,h.y0,h.x1,h.y1); printf("\n"); } }
    }
    printf("total %d partFail %d partBad %d fallbackBad %d\n", total, partFail, partBad, fbBad);
}
}
