// The tools from outside that some tests make their inputs with (7z, arj, lha, mtools, Xvfb, ...).
// One rule for all of them: where one is missing, the test is skipped and says which; where
// MAGAZIN_TEST_TOOLS_REQUIRED=1 (scripts/test, so CI), a missing tool fails the test instead.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <unistd.h>

#include <gtest/gtest.h>

namespace magazin::testing {

// Where the tool is on PATH.
inline std::optional<std::string> FindTool(std::string_view name) {
  const char* path = std::getenv("PATH");
  const std::string directories = path != nullptr ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= directories.size();) {
    std::size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    const std::string directory = end > start ? directories.substr(start, end - start) : ".";
    const std::string candidate = directory + "/" + std::string(name);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

inline bool ToolsRequired() {
  const char* required = std::getenv("MAGAZIN_TEST_TOOLS_REQUIRED");
  return required != nullptr && std::string_view(required) == "1";
}

// True when one of the tools is missing: the running test is then marked skipped with their
// names (or fails, where tools are required), and the caller leaves it, or the case at hand:
//   if (LacksTools({"7z"})) return;
// A test going through cases that each need a tool skips only those whose tool is missing;
// what the others find still counts.
inline bool LacksTools(std::initializer_list<std::string_view> tools) {
  std::string missing;
  int count = 0;
  for (std::string_view tool : tools) {
    if (FindTool(tool)) continue;
    if (count++ > 0) missing += ", ";
    missing += tool;
  }
  if (count == 0) return false;
  missing += count == 1 ? " fehlt" : " fehlen";
  // GTEST_FAIL and GTEST_SKIP return from where they stand: a function of their own, so that
  // this one can answer. Both stop a test in SetUp before its body.
  if (ToolsRequired()) {
    [&missing] { GTEST_FAIL() << missing << " (scripts/install-deps --all)"; }();
  } else {
    [&missing] { GTEST_SKIP() << "übersprungen: " << missing << " (scripts/install-deps --all)"; }();
  }
  return true;
}

// A directory (for LOCPATH) holding the locale de_DE.ISO-8859-1, made once with localedef; none
// where localedef is missing or cannot make it (no locale sources), the test then skipped with
// the reason, or failed where tools are required. The caller leaves:
//   const auto locales = Latin1Locale();
//   if (!locales) return;
inline std::optional<std::string> Latin1Locale() {
  if (LacksTools({"localedef"})) return std::nullopt;
  static const std::optional<std::string> made = []() -> std::optional<std::string> {
    const char* temporary = std::getenv("TMPDIR");
    std::string directory = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") +
                            "/magazin-locales-" + std::to_string(::getpid());
    const std::string command = "mkdir -p '" + directory + "' && localedef -i de_DE -f ISO-8859-1 '" + directory +
                                "/de_DE.ISO-8859-1' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return directory;
  }();
  if (made) return made;
  const std::string reason = "localedef kann de_DE.ISO-8859-1 nicht anlegen (Paket locales)";
  if (ToolsRequired()) {
    [&reason] { GTEST_FAIL() << reason << " (scripts/install-deps --all)"; }();
  } else {
    [&reason] { GTEST_SKIP() << "übersprungen: " << reason << " (scripts/install-deps --all)"; }();
  }
  return std::nullopt;
}

}  // namespace magazin::testing
