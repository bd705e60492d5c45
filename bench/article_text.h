// An article as less gets it in the benchmarks that set the reader beside it: UTF-8 text, each
// line cut to the viewer's width, each code as the reader's stand-in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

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

// An issue of one long article, the sample issue's course eight times over, in a directory of its
// own under /tmp, with the article as less gets it beside it (`less_text`, `skip` lines left out
// at its start, or as many blank lines put before it where `skip` is negative); removed with it.
class LongIssue {
 public:
  explicit LongIssue(const char* name, int skip = 0)
      : directory_(std::filesystem::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()))) {
    const std::string course = Slurp(MAGAZIN_EXAMPLES "/heft/KURS.TXT");
    std::string article;
    for (int n = 0; n < 8; ++n) article += course;
    std::filesystem::create_directories(directory_);
    std::ofstream(directory_ / "MAGAZIN.INI", std::ios::binary) << "Lange Lektuere\r\n\r\nKURS.TXT     Kurs\r\n";
    std::ofstream(directory_ / "KURS.TXT", std::ios::binary) << article;
    std::string text = ArticleText(article);
    for (int n = 0; n < skip; ++n) text.erase(0, text.find('\n') + 1);
    if (skip < 0) text.insert(0, static_cast<std::size_t>(-skip), '\n');
    std::ofstream(LessText(), std::ios::binary) << text;
  }
  ~LongIssue() { std::filesystem::remove_all(directory_); }
  LongIssue(const LongIssue&) = delete;
  LongIssue& operator=(const LongIssue&) = delete;

  std::string Directory() const { return directory_.string(); }
  std::string LessText() const { return (directory_ / "kurs.txt").string(); }

 private:
  std::filesystem::path directory_;
};

// The same environment for the reader and less, nothing of the caller's settings for less.
inline std::vector<std::string> PtyEnvironment(const std::vector<std::string>& more = {}) {
  std::vector<std::string> environment = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/local/bin:/usr/bin:/bin",
                                          "LESSHISTFILE=-", "HOME=/nonexistent"};
  environment.insert(environment.end(), more.begin(), more.end());
  return environment;
}

}  // namespace bench
