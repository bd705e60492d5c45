// --export-html: the issues as one HTML page.
#include "cli/html_export.h"

#include <cstdint>
#include <cstdio>

#include "platform/vga_picture.h"
#include "program/app/shelf.h"
#include "program/core/look.h"
#include "program/core/program_state.h"
#include "program/display/stand_ins.h"
#include "session/screen_text.h"

namespace magazin {

namespace {

// The CSS colour of colour index `index` as the program's DAC settings make it.
std::string CssColour(int index) {
  // The index is looked up in the program's own DAC settings, so a change there changes the page
  // as well.
  const look::DacSetting setting = look::DacSettingOf(index);
  // Room for the # sign, six hex digits and the closing NUL, which fits as long as each EightBits
  // value is at most 255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", EightBits(setting.red), EightBits(setting.green),
                EightBits(setting.blue));
  return text;
}
// The low four bits of an attribute are the foreground, 0 to 15: 0x1E gives colour 14.
std::string Foreground(std::uint8_t attribute) { return CssColour(attribute & 15); }
// Bits 4 to 6 are the background, 0 to 7, and the top bit is dropped: 0x1E and 0x9E both give
// colour 1.
std::string Background(std::uint8_t attribute) { return CssColour(attribute >> 4 & 7); }

// The page's colours, each as the program's screens show what it stands for.
std::string StyleSheet() {
  // One attribute yields both colours of a pair; the entry, selection and missing colours below
  // are plain colour indices and go to CssColour directly.
  const std::string text = Foreground(look::TextAttribute), paper = Background(look::TextAttribute);
  const std::string frame = Foreground(look::FrameAttribute);
  const std::string bar = Background(look::TitleBarAttribute), bar_text = Foreground(look::TitleBarAttribute);
  const std::string selected = CssColour(look::SelectedBackground), entry = CssColour(look::EntryForeground);
  const std::string missing = CssColour(look::MissingForeground);
  return "body{margin:0;padding:0 1em 1em;background:" + paper + ";color:" + text +
         ";font-family:monospace;line-height:1.3}\n"
         "h1{margin:0 -1em 1em;padding:.2em 1em;background:" + bar + ";color:" + bar_text +
         ";font-size:1.2em}\n"
         "h2,h3,h4{color:" + frame + ";font-size:1em;margin:1.5em 0 .3em}\n"
         ".datei,.ordner{color:" + frame + ";margin:0 0 .3em}\n"
         "ul{list-style:none;padding:0;margin:0}\n"
         "li{margin:0;padding:0 .3em}\n"
         "a{color:" + entry + "}\n"
         "a:hover,a:focus{background:" + selected + "}\n"
         ".fehlt{color:" + missing + "}\n"
         ".trenner{overflow:hidden;white-space:nowrap}\n"
         "pre{margin:0;padding:.3em 1ch;border:1px solid " + frame + ";overflow-x:auto;max-width:78ch}\n";
}

// UTF-8 text with the characters escaped that mark up HTML and XML.
std::string Escaped(std::string_view text) {
  // Works byte by byte, which leaves UTF-8 whole: the bytes of a multi-byte character are all
  // above 0x7F and match none of the cases.
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      case '\'': escaped += "&#39;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// Code page 437 text as the page holds it.
std::string Html(std::string_view text) { return Escaped(ShownLine(text)); }

// Puts id and text in as they are, so a caller passes text that has already gone through Html.
std::string Heading(int level, const std::string& id, const std::string& text) {
  const std::string tag = "h" + std::to_string(level);
  return "<" + tag + " id=\"" + id + "\">" + text + "</" + tag + ">\n";
}

}  // namespace

// Writes nothing yet: the page's head needs the title, which comes with the first BeginIssue.
HtmlExport::HtmlExport(ExportWrite write) : write_(std::move(write)) {}

HtmlExport::HtmlExport(ExportWrite write, const std::string& shelf_title, const std::vector<Listed>& issues)
    : write_(std::move(write)), shelf_(true) {
  Begin(Html(shelf_title));
  std::string list = "<nav aria-labelledby=\"hefte\">\n" + Heading(2, "hefte", "Hefte") + "<ul>\n";
  for (std::size_t i = 0; i < issues.size(); ++i) {
    // The target counts from 1 in list order, and BeginIssue numbers its sections by its own
    // count, so the issues must be begun in this same order for the links to meet them.
    list += "<li><a href=\"#heft-" + std::to_string(i + 1) + "\">" + Html(issues[i].title) + "</a> (" +
            Html(ScreenName(issues[i].folder)) + ")</li>\n";
  }
  write_(list + "</ul>\n</nav>\n");
}

void HtmlExport::Begin(const std::string& title) {
  // Tells BeginIssue and End that the head is out, so that it is not written again.
  begun_ = true;
  write_(
      "<!DOCTYPE html>\n"
      "<html lang=\"de\" xmlns=\"http://www.w3.org/1999/xhtml\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\" />\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />\n"
      "<title>" + title + "</title>\n"
      "<style>\n" + StyleSheet() + "</style>\n"
      "</head>\n"
      "<body>\n"
      "<main>\n"
      "<h1>" + title + "</h1>\n");
}

void HtmlExport::BeginIssue(const IssueHead& issue) {
  // Counted before the number is used, so the first issue is 1, and counted on a page of one issue
  // too, where AddArticle needs it.
  ++issues_begun_;
  std::string page;
  if (shelf_) {
    level_ = 3;
    const std::string id = "heft-" + std::to_string(issues_begun_);
    // The prefix keeps ids apart between issues: article 1 of the second issue is
    // heft-2-artikel-1, while on a page of one issue it is just artikel-1.
    id_ = id + "-";
    page += "<section id=\"" + id + "\" aria-labelledby=\"" + id + "-titel\">\n" +
            Heading(2, id + "-titel", Html(issue.title)) + "<p class=\"ordner\">" + Html(ScreenName(issue.folder)) +
            "</p>\n";
  } else {
    // A page of one issue shows only the first.
    if (begun_) return;
    Begin(Html(issue.title));
  }
  const std::string contents_id = id_ + "inhalt";
  page += "<nav aria-labelledby=\"" + contents_id + "\">\n" + Heading(level_, contents_id, "Inhalt") + "<ul>\n";
  // The separator row as the menu draws it.
  std::string separator;
  for (int i = 0; i < EntryTitleLength; ++i) separator += StandIn(glyph::Horizontal);
  for (const ContentsEntry& entry : issue.contents) {
    switch (entry.kind) {
      case ContentsEntry::Kind::Separator:
        page += "<li class=\"trenner\" role=\"separator\" aria-hidden=\"true\">" + separator + "</li>\n";
        break;
      case ContentsEntry::Kind::Missing:
        page += "<li class=\"fehlt\">" + Html(entry.title) + " (Artikel fehlt)</li>\n";
        break;
      case ContentsEntry::Kind::Article:
        // The entry's article counts from 0 and the id from 1, as in AddArticle: article 0 links
        // to artikel-1.
        page += "<li><a href=\"#" + id_ + "artikel-" + std::to_string(entry.article + 1) + "\">" + Html(entry.title) +
                "</a></li>\n";
        break;
    }
  }
  write_(page + "</ul>\n</nav>\n");
}

void HtmlExport::AddArticle(const IssueHead& issue, std::size_t index, const std::vector<std::string>& lines) {
  // Leaves out the articles of the issues BeginIssue skipped; begun_ would not do here, as it is
  // already set for the first issue's articles.
  if (!shelf_ && issues_begun_ > 1) return;
  // The index is not checked: it must lie within the issue's articles.
  const ArticleName& article = issue.articles[index];
  const std::string article_id = id_ + "artikel-" + std::to_string(index + 1);
  std::string section = "<section id=\"" + article_id + "\" aria-labelledby=\"" + article_id + "-titel\">\n" +
                        Heading(level_, article_id + "-titel", Html(article.title)) + "<p class=\"datei\">" +
                        Html(article.file) + "</p>\n";
  // The line end right after <pre> is not part of its text: the first line stays as it is.
  section += "<pre>\n";
  for (const std::string& line : lines) section += Html(line) + "\n";
  write_(section + "</pre>\n</section>\n");
}

void HtmlExport::EndIssue() {
  // Closes the section BeginIssue opened around a shelf's issue; a page of one issue has none.
  if (shelf_) write_("</section>\n");
}

void HtmlExport::End() {
  // With no issue begun, the page still gets its head, under an empty title, so that the closing
  // tags have their opening ones.
  if (!begun_) Begin("");
  write_("</main>\n</body>\n</html>\n");
}

}  // namespace magazin
