/*
 * Checks both the planning and the carrying out of moving desktop icons out from under the dock's
 * band. plan_icon_moves is tested as a pure function of icon rectangles, a band, a free area and
 * the 75 x 100 cell size; it must return moves in a fixed order onto a grid aligned with the icons
 * that stay. relocate_desktop_icons runs against a SimDesktop whose folder view is built from
 * JSON. The tests check the recorded moves, that item identifier lists and the apartment are
 * released, and that a view which cannot be read leaves the icons untouched.
 */
#include <gtest/gtest.h>

#include "sim_fixture.h"
#include "window_model/desktop_icon_grid.h"
#include "window_model/desktop_icons.h"

namespace nimbradock::wm {
namespace {

using nlohmann::json;

// Every icon here is exactly one cell, so icon_at both places an icon and names the cell it should
// move to.
constexpr std::int32_t kCellWidth = 75;
constexpr std::int32_t kCellHeight = 100;
// A 165-pixel band along the top of a 1920-wide screen; the area it leaves runs from the band's
// bottom edge down to 1040.
constexpr os::Rect kTopBand { 0, 0, 1920, 165 };
constexpr os::Rect kBelowTopBand { 0, 165, 1920, 1040 };

os::Rect icon_at(std::int32_t x, std::int32_t y)
{
    return { x, y, x + kCellWidth, y + kCellHeight };
}

struct PlanCase {
    const char* rule;
    std::vector<os::Rect> icons;
    os::Rect band;
    os::Rect area;
    std::vector<IconMove> expected;
};

void PrintTo(const PlanCase& c, std::ostream* out)
{
    *out << c.rule;
}

class IconPlan : public ::testing::TestWithParam<PlanCase> { };

TEST_P(IconPlan, MovesIconsUnderTheBandToFreeGridCells)
{
    const PlanCase& c = GetParam();
    // Moves are compared index by index, so the plan's order is checked along with its cells.
    const auto moves = plan_icon_moves(c.icons, c.band, c.area, kCellWidth, kCellHeight);
    ASSERT_EQ(moves.size(), c.expected.size());
    for (std::size_t i = 0; i < moves.size(); ++i) {
        EXPECT_EQ(moves[i].icon, c.expected[i].icon) << "move " << i;
        EXPECT_EQ(moves[i].cell, c.expected[i].cell) << "move " << i;
    }
}

// In the first case, the icons at y 0 and y 100 overlap the band's 165 pixels, while the icon at y
// 200 stays. The first cell below the band on its grid is at 200 and is taken, so the moved icons
// land at 300, 400 and 500. They are taken column by column from the left, top to bottom within
// each column.
const PlanCase kPlanCases[] = {
    { "icons under a top band go down the leftmost column, in left-to-right, top-to-bottom order",
        { icon_at(0, 0), icon_at(75, 0), icon_at(0, 100), icon_at(0, 200) }, kTopBand, kBelowTopBand,
        { { 0, icon_at(0, 300) }, { 2, icon_at(0, 400) }, { 1, icon_at(0, 500) } } },
    { "the grid the staying icons sit on is kept", { icon_at(10, 30), icon_at(10, 230) }, kTopBand, kBelowTopBand,
        { { 0, icon_at(10, 330) } } },
    { "an icon that only touches the band stays", { icon_at(1645, 0), icon_at(0, 165) },
        os::Rect { 1720, 0, 1920, 1080 }, os::Rect { 0, 0, 1720, 1040 }, {} },
    { "with every icon under the band the first in order sets the grid", { icon_at(80, 5), icon_at(5, 60) }, kTopBand,
        kBelowTopBand, { { 1, icon_at(5, 260) }, { 0, icon_at(5, 360) } } },
    { "too few free cells: the first icons get them, the rest stay",
        { icon_at(0, 0), icon_at(75, 0), icon_at(150, 0), icon_at(0, 300) }, kTopBand, os::Rect { 0, 165, 150, 300 },
        { { 0, icon_at(0, 200) }, { 1, icon_at(75, 200) } } },
    { "a first column that does not fit moves nothing", { icon_at(0, 0) }, kTopBand, os::Rect { 0, 165, 74, 1040 },
        {} },
    { "a cell reaching 4 pixels into a staying icon is still free",
        { icon_at(0, 0), icon_at(0, 900), icon_at(71, 200) }, kTopBand, kBelowTopBand, { { 0, icon_at(0, 200) } } },
    { "a cell reaching 5 pixels into a staying icon is taken", { icon_at(0, 0), icon_at(0, 900), icon_at(70, 200) },
        kTopBand, kBelowTopBand, { { 0, icon_at(0, 300) } } },
    { "negative coordinates keep a positive grid phase", { icon_at(-1000, 0), icon_at(-65, 230) },
        os::Rect { -1920, 0, 0, 165 }, os::Rect { -1920, 165, 0, 1040 }, { { 0, icon_at(-1865, 230) } } },
    { "nothing under the band, nothing to do", { icon_at(0, 200) }, kTopBand, kBelowTopBand, {} },
};

// Worked through for the negative case: the staying icon at x -65 gives a column phase of 10 (-65
// mod 75) and a row phase of 30 (230 mod 100). The first column inside the area from -1920 with
// phase 10 is -1865, and the first row at or below 165 is 230, which is free in that column.
INSTANTIATE_TEST_SUITE_P(Cases, IconPlan, ::testing::ValuesIn(kPlanCases));

// A desktop whose folder view shows `icons` (name, x, y) on a 75 x 100 grid.
json desktop_with_icons(json icons, json view = json::object(), json top = json::object())
{
    // Each (name, x, y) triple becomes a named entry with a position.
    json entries = json::array();
    for (const json& icon : icons)
        entries.push_back({ { "name", icon[0] }, { "position", { icon[1], icon[2] } } });
    // A spacing the view already gives, even an explicit null, is kept; the 75 x 100 default is
    // used only when the key is absent.
    view["spacing"] = view.value("spacing", json { kCellWidth, kCellHeight });
    view["icons"] = entries;
    json scenario = { { "folder_view", view } };
    // Top-level keys such as monitors or com_fails are merged in beside the folder view.
    scenario.update(top);
    return scenario;
}

// Flattens the simulator's record of icon moves into name and position pairs for comparison.
std::vector<std::pair<std::string, os::Point>> moves_of(const os::sim::SimWorld& world)
{
    std::vector<std::pair<std::string, os::Point>> moves;
    for (const auto& move : world.icon_moves)
        moves.emplace_back(move.name, move.position);
    return moves;
}

using Moves = std::vector<std::pair<std::string, os::Point>>;

// Recycle Bin at y 0 and Notes at y 100 overlap the band, so they move to the free cells at 300
// and 400 below Photos, which stays at 200.
TEST(RelocateDesktopIcons, MovesIconsUnderTheBandAndCleansUp)
{
    auto desktop = testing::make_sim_desktop(
        desktop_with_icons({ { "Recycle Bin", 0, 0 }, { "Notes", 0, 100 }, { "Photos", 0, 200 } }));
    relocate_desktop_icons(desktop, desktop, desktop.clock(), kTopBand, kBelowTopBand);
    const auto world = desktop.snapshot();
    EXPECT_EQ(moves_of(world), (Moves { { "Recycle Bin", { 0, 300 } }, { "Notes", { 0, 400 } } }));
    EXPECT_EQ(world.live_item_ids, 0) << "every identifier list is freed";
    EXPECT_EQ(world.com_apartments, 0) << "the apartment is left";
}

struct QuietCase {
    const char* rule;
    json scenario;
};

void PrintTo(const QuietCase& c, std::ostream* out)
{
    *out << c.rule;
}

class RelocateQuietly : public ::testing::TestWithParam<QuietCase> { };

// Each case has an icon under the band, yet it must produce no moves and must still release the
// identifier lists and the apartment.
TEST_P(RelocateQuietly, MovesNothing)
{
    auto desktop = testing::make_sim_desktop(GetParam().scenario);
    relocate_desktop_icons(desktop, desktop, desktop.clock(), kTopBand, kBelowTopBand);
    const auto world = desktop.snapshot();
    EXPECT_TRUE(world.icon_moves.empty());
    EXPECT_EQ(world.live_item_ids, 0);
    EXPECT_EQ(world.com_apartments, 0);
}

// One icon squarely under the top band, so any move at all shows in icon_moves.
const json kUnderBand = { { "Recycle Bin", 0, 0 } };

INSTANTIATE_TEST_SUITE_P(Cases, RelocateQuietly,
    ::testing::Values(QuietCase { "auto-arrange on: the shell places the icons",
                          desktop_with_icons(kUnderBand, { { "auto_arrange", true } }) },
        QuietCase { "the desktop's view cannot be found", desktop_with_icons(kUnderBand, { { "available", false } }) },
        QuietCase { "the grid spacing cannot be read", desktop_with_icons(kUnderBand, { { "spacing", nullptr } }) },
        QuietCase { "a grid spacing of 0", desktop_with_icons(kUnderBand, { { "spacing", { 0, 100 } } }) },
        QuietCase { "the items cannot be counted", desktop_with_icons(kUnderBand, { { "count_fails", true } }) }));

// A and B are skipped because they or their positions cannot be read. C is planned onto (0, 200)
// but its move fails, and D, planned onto (0, 300), is still moved.
TEST(RelocateDesktopIcons, SkipsWhatItCannotReadAndIgnoresFailedMoves)
{
    json scenario = desktop_with_icons({ { "A", 0, 0 }, { "B", 75, 0 }, { "C", 150, 0 }, { "D", 225, 0 } },
        { { "folder_view2", false } }, { { "com_fails", true } });
    scenario["folder_view"]["icons"][0]["unreadable"] = true;
    scenario["folder_view"]["icons"][1]["position_unreadable"] = true;
    scenario["folder_view"]["icons"][2]["move_fails"] = true;
    auto desktop = testing::make_sim_desktop(scenario);
    relocate_desktop_icons(desktop, desktop, desktop.clock(), kTopBand, kBelowTopBand);
    // C was given the first cell and failed to move; D still gets the second.
    EXPECT_EQ(moves_of(desktop.snapshot()), (Moves { { "D", { 0, 300 } } }));
    EXPECT_EQ(desktop.snapshot().live_item_ids, 0);
}

TEST(RelocateDesktopIcons, PositionsAreRelativeToTheVirtualScreen)
{
    // A second monitor to the left puts the virtual screen's corner at (-1920, 0).
    auto desktop = testing::make_sim_desktop(desktop_with_icons({ { "Recycle Bin", 1920, 0 } }, json::object(),
        { { "monitors",
            { { { "rect", { 0, 0, 1920, 1080 } }, { "primary", true } }, { { "rect", { -1920, 0, 0, 1080 } } } } } }));
    relocate_desktop_icons(desktop, desktop, desktop.clock(), kTopBand, kBelowTopBand);
    // Folder position 1920 is screen x 0, under the band; the new place is reported back in folder
    // coordinates.
    EXPECT_EQ(moves_of(desktop.snapshot()), (Moves { { "Recycle Bin", { 1920, 200 } } }));
}

} // namespace
} // namespace nimbradock::wm
