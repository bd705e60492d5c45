// --export-html: one self-contained HTML page (UTF-8, inline CSS, nothing fetched, no scripts) of
// the issues, in the colours the menu and the viewer show, written piece by piece as the issues
// are read.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/export.h"

namespace magazin {

// Where a renderer's text goes, in the order it is made.
using ExportWrite = std::function<void(std::string_view)>;

// The title as the page's <title> and heading, the contents as a list (separators kept, missing
// entries marked and not linked), each article a <section> with its title as heading and its
// lines in a <pre>. A shelf's page has the shelf's title over a list of its issues, each issue a
// section of its own in turn. Written as XHTML would be too, so that a strict XML parser reads it.
class HtmlExport final : public IssueSink {
 public:
  // The page of one issue, titled by it.
  explicit HtmlExport(ExportWrite write);
  // A shelf's page: its title and the title and folder of each of its issues, in shelf order
  // (code page 437, folders as IssueHead's), listed before the first issue.
  struct Listed {
    std::string title;
    std::string folder;
  };
  HtmlExport(ExportWrite write, const std::string& shelf_title, const std::vector<Listed>& issues);

  void BeginIssue(const IssueHead& issue) override;
  void AddArticle(const IssueHead& issue, std::size_t index, const std::vector<std::string>& lines) override;
  void EndIssue() override;
  // The page's end, after the last issue.
  void End();

 private:
  void Begin(const std::string& title);

  ExportWrite write_;
  bool shelf_ = false;
  bool begun_ = false;
  std::size_t issues_begun_ = 0;
  int level_ = 2;   // of the issue's headings
  std::string id_;  // what the issue's ids start with
};

}  // namespace magazin
