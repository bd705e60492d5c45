// An article as less gets it in the benchmarks that set the reader beside it: UTF-8 text, each
// line cut to the viewer's width, each code as the reader's stand-in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "program/display/stand_ins.h"
#include "program/viewer/show_article.h"

namespace bench {

inline std::string Slurp(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline std::string ArticleText(const std::string& bytes) {
  std::string text, line;
  auto finish = [&] {
    if (line.size() > magazin::ArticleWidth) line.resize(magazin::ArticleWidth);
    for (char c : line) text += magazin::StandIn(static_cast<std::uint8_t>(c));
    text += '\n';
    line.clear();
  };
  for (char c : bytes) {
    if (c == '\n') {
      finish();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) finish();
  return text;
}

// The same environment for the reader and less, nothing of the caller's settings for less.
inline std::vector<std::string> PtyEnvironment(const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/local/bin:/usr/bin:/bin",
                                          "LESSHISTFILE=-", "HOME=/nonexistent"};
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

}  // namespace bench
