// The rules every live host keeps: a press counts only on the screen, and the issue switch.
#include "session/live_input.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/mouse_driver.h"

namespace magazin {
namespace {

// A script of reports, each with the state it must hand on (or none), one reason a row.
TEST(LiveInputTest, APressCountsOnlyOnTheScreen) {
  constexpr std::uint16_t L = LeftButton, R = RightButton;
  const std::optional<DriverPoint> beside;
  struct Step {
    std::optional<DriverPoint> cell;
    std::uint16_t buttons;
    std::optional<PointerRule::State> handed;
    const char* why;
  };
  const std::vector<Step> steps = {
      {DriverPoint{8, 16}, 0, PointerRule::State{{8, 16}, 0}, "a move on the screen"},
      {beside, 0, std::nullopt, "a move beside it changes nothing"},
      {beside, L, std::nullopt, "a press beside it is not passed on"},
      {DriverPoint{16, 16}, L, PointerRule::State{{16, 16}, 0}, "held onto the screen: still no press"},
      {DriverPoint{16, 16}, L | R, PointerRule::State{{16, 16}, R}, "another pressed on it counts"},
      {DriverPoint{16, 16}, R, PointerRule::State{{16, 16}, R}, "the first let go: nothing the program saw"},
      {beside, R, std::nullopt, "dragged beside it"},
      {beside, 0, PointerRule::State{{16, 16}, 0}, "let go beside it: told where it last was"},
      {DriverPoint{0, 0}, L | 64, PointerRule::State{{0, 0}, L}, "buttons the driver has not are dropped"},
      {beside, 0, PointerRule::State{{0, 0}, 0}, "the window losing the focus lets go"},
  };
  PointerRule rule;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.why);
    const std::optional<PointerRule::State> handed = rule.Report(step.cell, step.buttons);
    ASSERT_EQ(handed.has_value(), step.handed.has_value());
    if (!handed) continue;
    EXPECT_EQ(handed->place.x_driver, step.handed->place.x_driver);
    EXPECT_EQ(handed->place.y_driver, step.handed->place.y_driver);
    EXPECT_EQ(handed->buttons, step.handed->buttons);
  }
}

TEST(LiveInputTest, AnotherIssueTakesTheRunningOnesPlaceUnlessClosed) {
  const IssueCheck check = [](const std::string& path) {
    return path == "kaputt" ? std::string("Das Heft kaputt lässt sich nicht lesen.") : std::string();
  };
  LiveInput input;
  EXPECT_EQ(input.Open("kaputt", check), "Das Heft kaputt lässt sich nicht lesen.");
  EXPECT_FALSE(input.Pacer().Closing());  // the running issue goes on
  EXPECT_EQ(input.NextIssue(), std::nullopt);

  EXPECT_EQ(input.Open("heft2", check), "");
  EXPECT_TRUE(input.Pacer().Closing());  // led out as the reader leaves it
  EXPECT_EQ(input.NextIssue(), "heft2");
  EXPECT_FALSE(input.Pacer().Closing());  // the next issue's input starts afresh
  EXPECT_EQ(input.NextIssue(), std::nullopt);

  // A close wins over an issue asked for before it, and nothing is opened after it.
  EXPECT_EQ(input.Open("heft3", check), "");
  input.Close();
  EXPECT_EQ(input.Open("heft4", check), "");
  EXPECT_EQ(input.NextIssue(), std::nullopt);
  EXPECT_TRUE(input.Closed() && input.Pacer().Closing());
}

}  // namespace
}  // namespace magazin
