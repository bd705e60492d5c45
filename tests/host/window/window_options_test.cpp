// The command line magazin --window hands on to magazin-window.
#include "host/window/window_options.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace magazin {
namespace {

// Parses three argument lists in turn into one variant, which holds either the parsed call or a
// German error message, so each step checks the alternative before reading it.
TEST(WindowOptionsTest, TakesWhatTheMainProgramHandsOn) {
  auto parsed = ParseWindowCall({"--aspect", "--no-mouse", "--lf", "--utf8", "heft.zip"});
  ASSERT_TRUE(std::holds_alternative<WindowCall>(parsed)) << std::get<std::string>(parsed);
  const WindowCall& call = std::get<WindowCall>(parsed);
  EXPECT_TRUE(call.aspect && call.no_mouse && call.lf && call.utf8);
  EXPECT_EQ(call.issue_directory, "heft.zip");

  // Reassigning the variant overwrites what `call` refers to, so later checks fetch the value
  // afresh.
  parsed = ParseWindowCall({"heft"});
  ASSERT_TRUE(std::holds_alternative<WindowCall>(parsed));
  EXPECT_FALSE(std::get<WindowCall>(parsed).lf || std::get<WindowCall>(parsed).utf8);

  // A value attached to a plain switch yields the message alternative, not a call with lf set.
  parsed = ParseWindowCall({"--lf=1"});
  ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
  EXPECT_EQ(std::get<std::string>(parsed), "Die Option --lf nimmt keinen Wert.");
}

}  // namespace
}  // namespace magazin
