// The command line: the options that say how an issue's files are read, as every host takes them.
#include "session/options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace magazin {
namespace {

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

TEST(OptionsTest, ExportsAndGrepRunWithoutAScreen) {
  struct Case {
    std::vector<std::string> arguments;
    std::string html, text;
    std::optional<std::string> pattern;
  };
  const std::vector<Case> cases = {
      {{"--export-html", "heft.html", "heft"}, "heft.html", "", std::nullopt},
      {{"--export-text=-", "--lf", "heft"}, "", "-", std::nullopt},
      {{"--export-html=-", "--export-text", "t.txt"}, "-", "t.txt", std::nullopt},
      {{"--grep", "Größter", "regal"}, "", "", "Größter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto parsed = ParseOptions(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    const Options& options = std::get<Options>(parsed);
    EXPECT_EQ(options.export_html_file, c.html);
    EXPECT_EQ(options.export_text_file, c.text);
    EXPECT_EQ(options.grep_pattern, c.pattern);
  }
  for (const auto& [arguments, message] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--grep"}, "Der Option --grep fehlt ihr Wert."},
           {{"--grep", ""}, "Die Option --grep braucht ein Wort, nach dem sie sucht."},
           {{"--export-html="}, "Der Option --export-html fehlt ihr Wert."},
           {{"--headless", "--export-text", "-"},
            "Die Optionen --export-html, --export-text und --grep gelten nicht mit --window oder --headless."},
           {{"--window", "--grep", "Wort"},
            "Die Optionen --export-html, --export-text und --grep gelten nicht mit --window oder --headless."},
           {{"--grep", "Wort", "--export-html", "-"}, "Entweder --grep oder --export-html und --export-text, nicht beides."},
       }) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    auto parsed = ParseOptions(arguments);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed));
    EXPECT_EQ(std::get<std::string>(parsed), message);
  }
}

}  // namespace
}  // namespace magazin
