// The command line: the options that say how an issue's files are read, as every host takes them.
#include "host/options.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace magazin {
namespace {

// Passes argument lists to ParseOptions, which returns either the options or a German message, and
// checks two flags in both outcomes. The flags must be found before or after the directory, in
// either order, and beside the options that choose a host.
TEST(OptionsTest, LineEndsAndUtf8AreFlagsOfEveryHost) {
  struct Case {
    std::vector<std::string> arguments;
    bool lf, utf8;
  };
  const std::vector<Case> cases = {
      {{"heft"}, false, false},
      {{"--lf", "heft"}, true, false},
      {{"heft", "--utf8"}, false, true},
      {{"--utf8", "--lf"}, true, true},
      {{"--window", "--lf", "--utf8", "heft"}, true, true},
      {{"--headless", "--utf8", "--text", "-", "heft"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto parsed = ParseOptions(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    EXPECT_EQ(std::get<Options>(parsed).lf, c.lf);
    EXPECT_EQ(std::get<Options>(parsed).utf8, c.utf8);
  }
  // Both flags are plain switches, so a value after "=" is refused, and the near miss "--utf-8" is
  // unknown rather than guessed at. The messages are compared word for word, so a change of
  // wording must be made here as well.
  for (const auto& [arguments, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--lf=ja"}, "Die Option --lf nimmt keinen Wert."},
           {{"--utf8=1", "heft"}, "Die Option --utf8 nimmt keinen Wert."},
           {{"--utf-8"}, "Unbekannte Option --utf-8."},
       }) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    auto parsed = ParseOptions(arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), message);
  }
  for (const char* option : {"--lf", "--utf8"}) EXPECT_NE(std::string(HelpText).find(option), std::string::npos);
}

}  // namespace
}  // namespace magazin
