#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rotation/MonitorSteps.h"

using murivo::Monitor;
using murivo::MonitorCursors;
using murivo::PictureShape;

namespace {

constexpr auto U = PictureShape::kUnknown;
constexpr auto S = PictureShape::kSquare;
constexpr auto L = PictureShape::kLandscape;
constexpr auto P = PictureShape::kPortrait;

Monitor Wide(const char* name, int x, int y = 0, bool primary = false) {
    return {name, x, y, 1920, 1080, primary};
}
Monitor Tall(const char* name, int x, int y = 0, bool primary = false) {
    return {name, x, y, 1080, 1920, primary};
}

std::vector<std::string> Names(const std::vector<Monitor>& monitors) {
    std::vector<std::string> names;
    for (const Monitor& monitor : monitors)
        names.push_back(monitor.name);
    return names;
}

TEST(MonitorOrder, PrimaryFirstThenLeftToRightThenTopToBottom) {
    const std::vector<Monitor> laidOut = {Wide("right", 3840, 0), Wide("below", 0, 1080),
                                          Wide("main", 1920, 0, true), Wide("left", 0, 0),
                                          Tall("negative", -1080, 0)};
    EXPECT_EQ(Names(murivo::InPictureOrder(laidOut)),
              (std::vector<std::string>{"main", "negative", "left", "below", "right"}));
}

TEST(MonitorOrder, ASplitMonitorGivesWayToItsPartsAndMirrorsCountOnce) {
    const struct {
        const char* what;
        std::vector<Monitor> monitors;
        std::vector<std::string> separate;
    } cases[] = {
        {"side by side", {Wide("a", 0), Wide("b", 1920)}, {"a", "b"}},
        {"an output split in two by monitors laid over it",
         {{"screen", 0, 0, 3840, 1080, true}, Wide("left", 0), Wide("right", 1920)},
         {"left", "right"}},
        {"mirrored", {Wide("a", 0, 0, true), Wide("twin", 0)}, {"a"}},
        {"overlapping but neither inside the other",
         {{"a", 0, 0, 1000, 800, false}, {"b", 500, 0, 1000, 800, false}},
         {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Names(murivo::SeparateMonitors(c.monitors)), c.separate) << c.what;
}

struct Walk {
    const char* what;
    std::vector<Monitor> monitors; // in their picture order
    std::vector<PictureShape> shapes;
    // One step per row: forward or back, and the entry each monitor shows after it.
    std::vector<std::pair<bool, std::vector<std::size_t>>> steps;
};

TEST(MonitorSteps, EachStepMovesEveryMonitorThroughItsKindOfPicture) {
    const Monitor wide = Wide("a", 0);
    const Monitor second = Wide("b", 1920);
    const Monitor tall = Tall("c", 3840);
    const std::vector<Walk> walks = {
        {"one monitor steps as a single picture does",
         {wide},
         {U, U, U},
         {{true, {1}}, {true, {2}}, {true, {0}}, {false, {2}}, {false, {1}}}},
        {"two monitors move the list by two, both ways",
         {wide, second},
         {U, U, U, U, U},
         {{true, {1, 2}}, {true, {3, 4}}, {true, {0, 1}}, {false, {3, 4}}, {false, {1, 2}}}},
        {"right after the scan the first entry ends the pictures shown, as for one monitor",
         {wide, second},
         {U, U, U, U, U},
         {{false, {2, 3}}, {true, {4, 0}}}},
        {"upright monitors take portrait pictures, the others landscape ones",
         {wide, tall},
         {L, P, L, L, P},
         {{true, {2, 1}}, {true, {3, 4}}, {true, {0, 1}}, {false, {3, 4}}}},
        {"square pictures fit both kinds, never twice in one step",
         {wide, tall},
         {S, L, S, P},
         {{true, {1, 2}}, {true, {2, 3}}}},
        {"a kind the list has no picture of takes any other",
         {tall, wide},
         {L, L, L, L},
         {{true, {1, 2}}, {true, {2, 3}}}},
        {"fewer pictures than monitors repeat them",
         {wide, second, Wide("d", 4000)},
         {U, U},
         {{true, {1, 0, 1}}, {true, {0, 1, 0}}}},
    };
    for (const Walk& walk : walks) {
        MonitorCursors cursors;
        int row = 0;
        for (const auto& [forward, expected] : walk.steps) {
            const auto shapeOf = [&walk](std::size_t i) { return walk.shapes[i]; };
            EXPECT_EQ(
                murivo::StepMonitors(walk.monitors, walk.shapes.size(), shapeOf, forward, cursors),
                expected)
                << walk.what << ", step " << row;
            ++row;
        }
    }
}

TEST(MonitorSteps, NoMonitorsOrNoEntriesPickNothing) {
    MonitorCursors cursors;
    const auto shapeOf = [](std::size_t) { return U; };
    EXPECT_TRUE(murivo::StepMonitors({}, 3, shapeOf, true, cursors).empty());
    EXPECT_TRUE(murivo::StepMonitors({Wide("a", 0)}, 0, shapeOf, true, cursors).empty());
    EXPECT_EQ(cursors.wide, 0);
    EXPECT_EQ(cursors.tall, 0);
}

} // namespace
