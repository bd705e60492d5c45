// --export-text: every article of the issues in contents order as plain text, written piece by
// piece as the issues are read.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "cli/export.h"
#include "cli/html_export.h"

namespace magazin {

// Each article headed by its title and file name and an underline, each issue by its title (and
// on a shelf its folder); in `charset` (the locale's) as InCharset spells it. A blank
// line stands between articles, none after the last.
class TextExport final : public IssueSink {
 public:
  TextExport(ExportWrite write, std::string charset) : write_(std::move(write)), charset_(std::move(charset)) {}

  void BeginIssue(const IssueHead& issue) override;
  void AddArticle(const IssueHead& issue, std::size_t index, const std::vector<std::string>& lines) override;

 private:
  // A block of text; the blank line before it when one came before.
  void Block(const std::string& text);
  // A header between rules.
  std::string Header(const std::string& header, char rule_character) const;

  ExportWrite write_;
  std::string charset_;
  bool first_ = true;
};

}  // namespace magazin
