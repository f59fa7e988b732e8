// Clipping polygons convex or not: what is left of triangles cut to them covers exactly the
// polygon's area inside them (no overlap, no gap), corners keep their uvs, and polygons given
// clockwise, with straight corners or crossing themselves are handled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/skeleton/SkeletonClipper.h"

namespace {

using engine::spine::SkeletonClipper;

double Area(const std::vector<float>& triples) {
    double area = 0;
    for (std::size_t i = 0; i + 11 < triples.size(); i += 12) {
        const float* a = &triples[i];
        const float* b = a + 4;
        const float* c = a + 8;
        area += 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
    return area;
}

// The square [-50, 50]^2 as two triangles with uv = position / 100 + 0.5, cut to the polygon.
std::vector<float> CutSquare(SkeletonClipper& clipper) {
    const float a[4] = {-50, -50, 0, 0}, b[4] = {50, -50, 1, 0}, c[4] = {50, 50, 1, 1}, d[4] = {-50, 50, 0, 1};
    std::vector<float> out;
    clipper.ClipTriangle(a, b, c, out);
    clipper.ClipTriangle(c, d, a, out);
    return out;
}

TEST(SkeletonClipperTest, PiecesCoverThePolygonOnce) {
    struct Case {
        const char* name;
        std::vector<float> polygon;
        double area;
        int maxPieces;
    } cases[] = {
        {"convex square", {0, 0, 10, 0, 10, 10, 0, 10}, 100, 1},
        {"L shape", {0, -20, 20, -20, 20, -10, 10, -10, 10, 20, 0, 20}, 500, 2},
        {"L shape clockwise", {0, 20, 10, 20, 10, -10, 20, -10, 20, -20, 0, -20}, 500, 2},
        {"arrow", {0, 0, 20, 10, 0, 20, 8, 10}, 120, 2},
        {"comb", {0, 0, 30, 0, 30, 20, 25, 20, 25, 5, 20, 5, 20, 20, 10, 20, 10, 5, 5, 5, 5, 20, 0, 20}, 450, 6},
        {"straight corner", {0, 0, 5, 0, 10, 0, 10, 10, 0, 10}, 100, 1},
        {"star", {0, 30, 7, 10, 28, 9, 11, -4, 18, -24, 0, -12, -18, -24, -11, -4, -28, 9, -7, 10}, -1, 10},
    };
    for (const Case& c : cases) {
        SkeletonClipper clipper;
        clipper.Begin(c.polygon.data(), static_cast<int>(c.polygon.size()));
        ASSERT_TRUE(clipper.active()) << c.name;
        EXPECT_GE(clipper.pieceCount(), 1) << c.name;
        EXPECT_LE(clipper.pieceCount(), c.maxPieces) << c.name;
        double expected = c.area;
        if (expected < 0) {  // the polygon's own (shoelace) area, whichever way round
            expected = 0;
            const std::size_t n = c.polygon.size() / 2;
            for (std::size_t i = 0; i < n; ++i) {
                const std::size_t j = (i + 1) % n;
                expected += 0.5 * (c.polygon[2 * i] * c.polygon[2 * j + 1] - c.polygon[2 * j] * c.polygon[2 * i + 1]);
            }
            expected = std::fabs(expected);
        }
        const std::vector<float> out = CutSquare(clipper);
        EXPECT_NEAR(Area(out), expected, 1e-3) << c.name;
        for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
            EXPECT_NEAR(out[i + 2], out[i] / 100 + 0.5f, 1e-5f) << c.name;  // uvs follow the positions
            EXPECT_NEAR(out[i + 3], out[i + 1] / 100 + 0.5f, 1e-5f) << c.name;
        }
    }
}

TEST(SkeletonClipperTest, TheNotchOfAConcavePolygonIsCut) {
    // The L shape's notch is x 10..20, y -10..20: a triangle there keeps nothing.
    const std::vector<float> l = {0, -20, 20, -20, 20, -10, 10, -10, 10, 20, 0, 20};
    SkeletonClipper clipper;
    clipper.Begin(l.data(), static_cast<int>(l.size()));
    const float a[4] = {12, -8, 0, 0}, b[4] = {19, -8, 0, 0}, c[4] = {15, 18, 0, 0};
    std::vector<float> out;
    clipper.ClipTriangle(a, b, c, out);
    EXPECT_NEAR(Area(out), 0, 1e-6);
}

TEST(SkeletonClipperTest, ManyCornersAreEarClippedToo) {
    // A 400-gon with every other corner pushed in a little: no corner sees all of it, so only a
    // real triangulation covers it exactly.
    std::vector<float> polygon;
    const int n = 400;
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const double a = 6.283185307179586 * i / n, r = i % 2 ? 38 : 40;
        polygon.push_back(static_cast<float>(r * std::cos(a)));
        polygon.push_back(static_cast<float>(r * std::sin(a)));
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += 0.5 * (static_cast<double>(polygon[2 * i]) * polygon[2 * j + 1] -
                       static_cast<double>(polygon[2 * j]) * polygon[2 * i + 1]);
    }
    SkeletonClipper clipper;
    clipper.Begin(polygon.data(), static_cast<int>(polygon.size()));
    ASSERT_TRUE(clipper.active());
    EXPECT_GT(clipper.pieceCount(), 1);
    EXPECT_NEAR(Area(CutSquare(clipper)), area, 0.05);
}

TEST(SkeletonClipperTest, DegeneratePolygonsClipNothingOrSomethingButDoNotFail) {
    SkeletonClipper clipper;
    const std::vector<float> line = {0, 0, 10, 0, 20, 0};
    clipper.Begin(line.data(), static_cast<int>(line.size()));
    EXPECT_FALSE(clipper.active());
    // A bow tie crosses itself: whatever is cut stays inside the square.
    const std::vector<float> bowTie = {0, 0, 10, 10, 10, 0, 0, 10};
    clipper.Begin(bowTie.data(), static_cast<int>(bowTie.size()));
    if (clipper.active()) {
        const std::vector<float> out = CutSquare(clipper);
        EXPECT_LE(std::fabs(Area(out)), 100.001);
    }
}

}  // namespace
