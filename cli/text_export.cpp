// --export-text: the articles of the issues as plain text.
#include "cli/text_export.h"

#include <algorithm>

#include "program/viewer/show_article.h"
#include "session/screen_text.h"

namespace magazin {

namespace {

// How many characters a text in the output's character set takes: one a UTF-8 character, one a
// byte in any other.
std::size_t Width(std::string_view text, bool utf8) {
  if (!utf8) return text.size();
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

// As wide as the viewer's lines, or as the header when it is wider: articles underline their own
// headings, and a header must not read as one of those.
std::string TextExport::Header(const std::string& header, char rule_character) const {
  const std::string shown = InCharset(header, std::string_view(charset_));
  const std::string rule(std::max<std::size_t>(ArticleWidth, Width(shown, charset_ == "UTF-8")), rule_character);
  return rule + "\n" + shown + "\n" + rule + "\n";
}

void TextExport::Block(const std::string& text) {
  if (!first_) write_("\n");
  first_ = false;
  write_(text);
}

void TextExport::BeginIssue(const IssueHead& issue) {
  std::string header = ShownLine(issue.title);
  if (!issue.folder.empty()) header += " (" + issue.folder + ")";
  Block(Header(header, '='));
}

void TextExport::AddArticle(const IssueHead& issue, std::size_t index, const std::vector<std::string>& lines) {
  const ArticleName& article = issue.articles[index];
  std::string text = Header(ShownLine(article.title) + " (" + ShownLine(article.file) + ")", '-') + "\n";
  for (const std::string& line : lines) text += InCharset(ShownLine(line), std::string_view(charset_)) + "\n";
  Block(text);
}

}  // namespace magazin
