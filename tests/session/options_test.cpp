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

// Runs argument lists through ParseOptions, which gives either the parsed Options or a German
// message saying what is wrong, and checks which of the two came and what it holds. Tables of
// arguments cover values, the runs an option counts in, and options that exclude each other. The
// last test goes through OptionTable itself and holds the help text and the parser against its
// rows, so a new option is checked there without a test of its own.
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
    // The message after << is read only when the assertion fails, and then the variant does hold
    // the string.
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
  for (const char* option : {"--lf", "--utf8"}) EXPECT_NE(HelpText().find(option), std::string::npos);
}

TEST(OptionsTest, ExportsAndGrepRunWithoutAScreen) {
  struct Case {
    std::vector<std::string> arguments;
    std::string html, text;
    // Empty when --grep was not given; the file names above have an empty string for that instead.
    std::optional<std::string> pattern;
  };
  // A value may follow as its own argument or after an equals sign, both exports may be asked for
  // at once, and - is kept as given.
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
  // A missing value and an empty one differ for --grep, each with its own message, while
  // --export-html= counts as missing.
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

// Each option counts only in the runs its row names; after "--" nothing is an option.
TEST(OptionsTest, TheTableSaysWhereEachOptionCounts) {
  struct Case {
    std::vector<std::string> arguments;
    std::string issue_or_message;  // the issue parsed, or the message
  };
  const std::vector<Case> cases = {
      {{"--", "--window"}, "--window"},
      {{"--lf", "--", "-"}, "-"},
      {{"-"}, "-"},
      {{"--", "a", "b"}, "Nur ein Heftverzeichnis, bitte: b?"},
      {{"--aspect", "heft"}, "Die Option --aspect gilt nur mit --window."},
      {{"--window", "--dump", "d"}, "Die Option --dump gilt nur mit --headless."},
      {{"--colors=16", "--headless"}, "Die Option --colors gilt nur im Terminal."},
      {{"--grep", "x", "--no-mouse"}, "Die Option --no-mouse gilt nur im Terminal, mit --window oder mit --headless."},
      {{"--window", "--headless"}, "Entweder --window oder --headless, nicht beide."},
      {{"-x"}, "Unbekannte Option -x."},
      {{"--help=ja"}, "Die Option --help nimmt keinen Wert."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    auto parsed = ParseOptions(c.arguments);
    // The variant decides which meaning the expected string has, so a row that should be refused
    // also fails when it parses, its directory not being the message.
    if (auto* options = std::get_if<Options>(&parsed)) {
      EXPECT_EQ(options->issue_directory, c.issue_or_message);
    } else {
      EXPECT_EQ(std::get<std::string>(parsed), c.issue_or_message);
    }
  }
  // Help and version go with any run, and then nothing else is checked.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-h"}, {"--window", "--dump", "d", "--help"}, {"--aspect", "--version"}}) {
    // Without help or version the last two would be refused, --dump wanting --headless and
    // --aspect wanting --window.
    auto parsed = ParseOptions(arguments);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<std::string>(parsed);
    EXPECT_TRUE(std::get<Options>(parsed).help || std::get<Options>(parsed).version);
  }
}

// Every row of the table is in the help, under its own name, and no line is wider than 80.
TEST(OptionsTest, TheHelpIsMadeFromTheTable) {
  const std::string help = HelpText();
  for (const OptionRow& row : OptionTable()) {
    SCOPED_TRACE(std::string(row.name));
    // The line feed and two blanks pin the name to the start of a help line, where its row must be
    // listed.
    std::string listed = "\n  " + std::string(row.name);
    // A value with fixed choices is shown joined by an equals sign, a free one after a blank.
    if (!row.value.empty()) listed += (row.choices.empty() ? " " : "=") + std::string(row.value);
    if (!row.alias.empty()) listed += ", " + std::string(row.alias);
    // The blank at the end keeps a longer name that begins the same from passing for this one.
    EXPECT_NE(help.find(listed + " "), std::string::npos);
    // A value option takes its value both ways, a flag none.
    if (row.name == "--") continue;
    const std::string value = row.choices.empty() ? "x" : "16";
    auto joined = ParseOptions({std::string(row.name) + "=" + value});
    if (row.value.empty()) {
      // Had the option parsed, std::get would throw for the wrong alternative and the test would
      // fail.
      EXPECT_EQ(std::get<std::string>(joined), "Die Option " + std::string(row.name) + " nimmt keinen Wert.");
    } else {
      // As the last argument, the option has nothing after it to take as its value.
      EXPECT_EQ(std::get<std::string>(ParseOptions({std::string(row.name)})),
                "Der Option " + std::string(row.name) + " fehlt ihr Wert.");
    }
  }
  std::size_t begin = 0;
  while (begin < help.size()) {
    const std::size_t end = help.find('\n', begin);
    const std::string line = help.substr(begin, end - begin);
    std::size_t characters = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
    // left out, so ä, the bytes C3h A4h, counts once.
    for (char c : line) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(characters, 80U) << line;
    begin = end + 1;
  }
}

}  // namespace
}  // namespace magazin
