/*
 * Checks the point generators against listed coordinates, extents and failure results, and the
 * random sequence that feeds the cloud. Each generator fills a PointSet and returns 0, or returns
 * 1 and leaves the set alone; a filled set is released with FreePointSet. The random sequence is
 * shared state that carries on from call to call, so tests that expect fixed values reset it
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "particles/point_set.h"
#include "particles/random_sequence.h"
#include "particles/shape_generators.h"

namespace {

// One expected point, given by its place in the set, so the order of generation is checked along
// with the position.
struct ListedPoint {
    int32_t index;
    float x, y, z;
};

struct ShapeCase {
    const char* name;
    std::function<int(PointSet*)> make;
    int32_t count;
    std::vector<ListedPoint> points;
};

// The sphere has 16 rings of 18 points, 180 / 17 degrees apart, then the two poles: 16 * 18 + 2 =
// 290. The cylinder runs 12 points along y for each angle, first at radius 2.5 and from index 144
// at radius 2.0; with the last point left out, 2 * 144 - 1 = 287. The box likewise holds 6 * 8 * 6
// - 1 points.
TEST(ShapeGeneratorsTest, TheRingsShapesListTheirPointsInOrder) {
    // The circle's 0.0002 at a quarter turn is deliberate to the digit: an exact angle would give
    // 0 and miss the 1e-4 tolerance. The generator's full turn is slightly short, which also shows
    // in the cylinder's -0.0004 at index 144.
    const ShapeCase cases[] = {
        {"sphere", [](PointSet* s) { return MakeSphere(s, 18, 17, 4.0f); }, 290,
         {{0, 0.7350f, 0.0f, 3.9319f}, {288, 0, 0, 4}, {289, 0, 0, -4}}},
        {"circle", [](PointSet* s) { return MakeCircle(s, 288, 5.0f); }, 288,
         {{0, 0, 5, 0}, {72, 5, 0.0002f, 0}, {287, -0.1100f, 4.9988f, 0}}},
        {"cylinder", [](PointSet* s) { return MakeCylinder(s, 12, 12, 1.0f, 2.0f, 2.5f); }, 287,
         {{0, 0, -6, 2.5f}, {11, 0, 5, 2.5f}, {12, 1.2500f, -6, 2.1651f}, {144, -0.0004f, -6, 2.0f},
          {286, -1.0006f, 4, 1.7317f}}},
        {"plane grid", [](PointSet* s) { return MakePlaneGrid(s, 17, 17, 0.7f); }, 289,
         {{0, -5.95f, -5.95f, 0}, {1, -5.25f, -5.95f, 0}, {17, -5.95f, -5.25f, 0}, {288, 5.25f, 5.25f, 0}}},
        {"box grid", [](PointSet* s) { return MakeBoxGrid(s, 6, 8, 6, 0.7f); }, 287,
         {{0, -2.1f, -2.8f, -2.1f},
          {1, -1.4f, -2.8f, -2.1f},
          {8, -2.1f, -2.1f, -2.1f},
          {48, -2.1f, -2.8f, -1.4f},
          {286, 2.1f, 0.7f, 1.4f}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PointSet set = {};
        ASSERT_EQ(c.make(&set), 0);
        // Stops here on a wrong count, since the indices below would otherwise read past the
        // block.
        ASSERT_EQ(set.count, c.count);
        for (const ListedPoint& p : c.points) {
            SCOPED_TRACE(p.index);
            EXPECT_NEAR(set.points[p.index].x, p.x, 1e-4);
            EXPECT_NEAR(set.points[p.index].y, p.y, 1e-4);
            EXPECT_NEAR(set.points[p.index].z, p.z, 1e-4);
        }
        FreePointSet(&set);
    }
}

// In the box, x takes 8 steps but starts at half of 6, -3 * 0.7 = -2.1, and y takes 6 steps but
// starts at half of 8, -4 * 0.7 = -2.8. Hence x ends at -2.1 + 7 * 0.7 = 2.8 and y at -2.8 + 5 *
// 0.7 = 0.7, and the box is not centred.
TEST(ShapeGeneratorsTest, TheGridsSpanTheirCrossedOffsets) {
    PointSet box = {};
    ASSERT_EQ(MakeBoxGrid(&box, 6, 8, 6, 0.7f), 0);
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (int32_t i = 0; i < box.count; ++i) {
        const float v[3] = {box.points[i].x, box.points[i].y, box.points[i].z};
        for (int a = 0; a < 3; ++a) {
            low[a] = std::fmin(low[a], v[a]);
            high[a] = std::fmax(high[a], v[a]);
        }
    }
    const float expectLow[3] = {-2.1f, -2.8f, -2.1f}, expectHigh[3] = {2.8f, 0.7f, 1.4f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(low[a], expectLow[a], 1e-4) << a;
        EXPECT_NEAR(high[a], expectHigh[a], 1e-4) << a;
    }
    FreePointSet(&box);

    // The sphere's rings run from near +z to near -z with none on a pole.
    PointSet sphere = {};
    ASSERT_EQ(MakeSphere(&sphere, 18, 17, 4.0f), 0);
    // Only the 288 ring points; the poles at 288 and 289 would fail the limit on z. The outermost
    // ring lies at 4 * cos(180 / 17 degrees) = 3.9319, just below 3.94.
    for (int32_t i = 0; i < 288; ++i) {
        const Point3 p = sphere.points[i];
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 4.0, 1e-4) << i;
        EXPECT_LT(std::fabs(p.z), 3.94f) << i;
    }
    // Index 17 is the last point of the first ring and 18 the first of the second.
    EXPECT_GT(sphere.points[17].z, sphere.points[18].z) << "ring by ring towards -z";
    FreePointSet(&sphere);
}

TEST(ShapeGeneratorsTest, BadArgumentsFailAndLeaveTheSetUnchanged) {
    const struct {
        const char* name;
        std::function<int(PointSet*)> make;
    } cases[] = {
        {"cloud of 0", [](PointSet* s) { return MakeRandomCloud(s, 0, 20); }},
        {"cloud of range 0", [](PointSet* s) { return MakeRandomCloud(s, 10, 0); }},
        {"sphere of 3 segments", [](PointSet* s) { return MakeSphere(s, 3, 17, 4.0f); }},
        {"sphere of 1 ring", [](PointSet* s) { return MakeSphere(s, 18, 1, 4.0f); }},
        {"sphere of 0 segments", [](PointSet* s) { return MakeSphere(s, 0, 17, 4.0f); }},
        {"cylinder of 0 columns", [](PointSet* s) { return MakeCylinder(s, 0, 12, 1, 2, 2.5f); }},
        {"cylinder of 0 rows", [](PointSet* s) { return MakeCylinder(s, 12, 0, 1, 2, 2.5f); }},
        {"circle of 0", [](PointSet* s) { return MakeCircle(s, 0, 5.0f); }},
        {"plane of 0 rows", [](PointSet* s) { return MakePlaneGrid(s, 0, 17, 0.7f); }},
        {"plane of 0 columns", [](PointSet* s) { return MakePlaneGrid(s, 17, 0, 0.7f); }},
        {"box of 0 rows", [](PointSet* s) { return MakeBoxGrid(s, 0, 8, 6, 0.7f); }},
        {"box of 0 columns", [](PointSet* s) { return MakeBoxGrid(s, 6, 0, 6, 0.7f); }},
        {"box of 0 layers", [](PointSet* s) { return MakeBoxGrid(s, 6, 8, 0, 0.7f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A set that is not empty shows any change the generator might make.
        PointSet set = {};
        ASSERT_EQ(AllocPointSet(&set, 2), 0);
        set.points[1] = {7, 8, 9};
        Point3* block = set.points;
        // Count, block address and contents are all compared, so a generator has to check its
        // arguments before it allocates or writes.
        EXPECT_EQ(c.make(&set), 1);
        EXPECT_EQ(set.count, 2);
        EXPECT_EQ(set.points, block);
        EXPECT_EQ(set.points[1].z, 9.0f);
        FreePointSet(&set);
        EXPECT_EQ(c.make(nullptr), 1);
    }
}

TEST(ShapeGeneratorsTest, TheCloudFollowsTheReferenceSequenceFromAFreshStart) {
    ResetRandomSequence();
    PointSet cloud = {};
    ASSERT_EQ(MakeRandomCloud(&cloud, 289, 20), 0);
    ASSERT_EQ(cloud.count, 289);
    // Each coordinate takes one value, in the order x, y, z, as value % 20 - 10. The sequence
    // starts 41, 18467, 6334, which gives 1 - 10 = -9, 7 - 10 = -3 and 14 - 10 = 4.
    const Point3 first[3] = {{-9, -3, 4}, {-10, -1, -6}, {8, 8, -8}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cloud.points[i].x, first[i].x) << i;
        EXPECT_EQ(cloud.points[i].y, first[i].y) << i;
        EXPECT_EQ(cloud.points[i].z, first[i].z) << i;
    }
    for (int32_t i = 0; i < cloud.count; ++i) {
        // A range of 20 gives the whole numbers -10 to 9; the upper end 10 is never reached.
        for (float v : {cloud.points[i].x, cloud.points[i].y, cloud.points[i].z}) {
            EXPECT_EQ(v, std::floor(v));
            EXPECT_GE(v, -10.0f);
            EXPECT_LE(v, 9.0f);
        }
    }
    // A second cloud continues the sequence; a reset starts it anew.
    PointSet again = {};
    ASSERT_EQ(MakeRandomCloud(&again, 289, 20), 0);
    // The first point of a fresh sequence must not come back without a reset.
    EXPECT_FALSE(again.points[0].x == -9 && again.points[0].y == -3 && again.points[0].z == 4);
    FreePointSet(&again);
    ResetRandomSequence();
    ASSERT_EQ(MakeRandomCloud(&again, 289, 20), 0);
    for (int32_t i = 0; i < cloud.count; ++i) {
        EXPECT_EQ(again.points[i].x, cloud.points[i].x);
        EXPECT_EQ(again.points[i].z, cloud.points[i].z);
    }
    FreePointSet(&again);
    FreePointSet(&cloud);
}

// Pins the generator itself, on which the cloud's expected points rest: 2745024 / 65536 = 41.9, so
// the first value is 41. The second reset comes after five values and must lead back to 41.
TEST(RandomSequenceTest, StartsWithTheReferenceValues) {
    ResetRandomSequence();
    // state 1 -> 2745024 -> ...; the values are bits 16 to 30 of the state.
    const int32_t expected[] = {41, 18467, 6334, 26500, 19169};
    for (int32_t v : expected) EXPECT_EQ(NextRandom(), v);
    ResetRandomSequence();
    EXPECT_EQ(NextRandom(), 41);
}

}  // namespace
