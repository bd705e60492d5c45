// The whole issue, or every issue on a shelf, read as the reader reads it and written out as one
// HTML page or as plain text.
#include "cli/export.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>

#include "program/app/main_sequence.h"
#include "program/app/shelf.h"
#include "program/core/look.h"
#include "program/core/program_state.h"
#include "program/display/stand_ins.h"
#include "session/screen_text.h"
#include "session/session.h"
#include "platform/machine.h"
#include "platform/vga_picture.h"
#include "program/viewer/show_article.h"
#include "volume/issue/open_issue.h"

namespace magazin {

namespace {

std::string_view TrimmedEnd(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// Two names of one file, as DOS finds them: letters in either case.
bool SameFileName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string FolderName(const VolumePath& folder) {
  std::string name;
  for (const std::string& part : folder) {
    if (!name.empty()) name += '/';
    name += part;
  }
  return name;
}

// Each line of `text` as its own message line, after `prefix`.
void AddLines(std::string& message, const std::string& prefix, std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (end > 0) message.append(prefix).append(text.substr(0, end)).append("\n");
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

// The contents as the menu lists them, from slot 1 to the last the start-up filled, and each
// article named there loaded once.
void ReadContents(Program& program, IssueText& issue) {
  for (int slot = 1; !program.EntryTitle(slot).empty(); ++slot) {
    ContentsEntry entry;
    const std::string& title = program.EntryTitle(slot);
    const std::string& file = program.EntryFile(slot);
    if (title == "-") {
      issue.contents.push_back(entry);
      continue;
    }
    entry.title = TrimmedEnd(title);
    if (file.empty()) {
      entry.kind = ContentsEntry::Kind::Missing;
      issue.contents.push_back(entry);
      continue;
    }
    entry.kind = ContentsEntry::Kind::Article;
    const auto known = std::find_if(issue.articles.begin(), issue.articles.end(),
                                    [&](const ArticleText& article) { return SameFileName(article.file, file); });
    entry.article = static_cast<std::size_t>(known - issue.articles.begin());
    if (known == issue.articles.end()) issue.articles.push_back({file, entry.title, LoadArticle(program, file)});
    issue.contents.push_back(entry);
  }
}

// --- HTML -------------------------------------------------------------------------------------

// The CSS colour of colour index `index` as the program's DAC settings make it.
std::string CssColour(int index) {
  const look::DacSetting setting = look::DacSettingOf(index);
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", EightBits(setting.red), EightBits(setting.green),
                EightBits(setting.blue));
  return text;
}
std::string Foreground(std::uint8_t attribute) { return CssColour(attribute & 15); }
std::string Background(std::uint8_t attribute) { return CssColour(attribute >> 4 & 7); }

// The page's colours, each as the program's screens show what it stands for.
std::string StyleSheet() {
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

std::string Heading(int level, const std::string& id, const std::string& text) {
  const std::string tag = "h" + std::to_string(level);
  return "<" + tag + " id=\"" + id + "\">" + text + "</" + tag + ">\n";
}

// One issue's contents and articles, its headings from `level` on, its ids after `id`.
void AddIssue(std::string& page, const IssueText& issue, int level, const std::string& id) {
  const std::string contents_id = id + "inhalt";
  page += "<nav aria-labelledby=\"" + contents_id + "\">\n" + Heading(level, contents_id, "Inhalt") + "<ul>\n";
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
        page += "<li><a href=\"#" + id + "artikel-" + std::to_string(entry.article + 1) + "\">" + Html(entry.title) +
                "</a></li>\n";
        break;
    }
  }
  page += "</ul>\n</nav>\n";
  for (std::size_t i = 0; i < issue.articles.size(); ++i) {
    const ArticleText& article = issue.articles[i];
    const std::string article_id = id + "artikel-" + std::to_string(i + 1);
    page += "<section id=\"" + article_id + "\" aria-labelledby=\"" + article_id + "-titel\">\n" +
            Heading(level, article_id + "-titel", Html(article.title)) + "<p class=\"datei\">" + Html(article.file) +
            "</p>\n";
    // The line end right after <pre> is not part of its text: the first line stays as it is.
    page += "<pre>\n";
    for (const std::string& line : article.lines) page += Html(line) + "\n";
    page += "</pre>\n</section>\n";
  }
}

// --- Text -------------------------------------------------------------------------------------

// How many characters a text in the output's character set takes: one a UTF-8 character.
std::size_t Width(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// A header between rules as wide as the viewer's lines, or as itself when it is wider: articles
// underline their own headings, and a header must not read as one of those.
void AddHeader(std::string& text, const std::string& header, char rule_character, bool utf8) {
  const std::string shown = InCharset(header, utf8);
  const std::string rule(std::max<std::size_t>(ArticleWidth, Width(shown)), rule_character);
  text += rule + "\n" + shown + "\n" + rule + "\n\n";
}

}  // namespace

std::size_t IssueCount(const OpenedIssue& opened) { return opened.shelf.empty() ? 1 : opened.shelf.size(); }

std::variant<IssueText, IssueFailure> ReadIssueText(const OpenedIssue& opened, std::size_t index,
                                                    const ReadingCall& call, std::string& hints) {
  const bool on_shelf = !opened.shelf.empty();
  const OpenedIssue issue = on_shelf ? IssueOnShelf(opened, index) : opened;
  IssueText text;
  if (on_shelf) text.folder = FolderName(opened.shelf[index]);
  const std::string prefix = "magazin: " + (on_shelf ? text.folder + ": " : std::string());
  const std::vector<std::string> contents_names = ContentsFileNames(call.argv0);

  // No mouse: nothing here waits for one, and the start-up then leaves the driver alone.
  Machine machine(MakeMachineConfig(issue.drive, call.argv0, false, call.text_mode));
  Program program(machine);
  ProgramEnd end;
  try {
    StartUp(program);
    text.title = program.IssueTitle;
    ReadContents(program, text);
  } catch (const ProgramEnd& ended) {
    end = ended;
  }
  std::string said;
  if (end.status != ExitLeft) AddLines(said, prefix, ConsoleText(machine.ConsoleTranscript()));
  for (const std::string& hint : IssueHints(issue.display_name, end, program, machine, contents_names, call.text_mode)) {
    said += prefix + hint + "\n";
  }
  if (end.status != ExitLeft) return IssueFailure{end.status, said};
  hints += said;
  return text;
}

std::string ShownLine(std::string_view line) {
  std::string shown;
  shown.reserve(line.size());
  for (char c : line) shown += StandIn(static_cast<std::uint8_t>(c));
  return std::string(TrimmedEnd(shown));
}

std::string HtmlPage(const std::vector<IssueText>& issues, const std::optional<std::string>& shelf_title) {
  std::string title;
  if (shelf_title) {
    title = Html(*shelf_title);
  } else if (!issues.empty()) {
    title = Html(issues.front().title);
  }
  std::string page =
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
      "<h1>" + title + "</h1>\n";
  if (!shelf_title) {
    if (!issues.empty()) AddIssue(page, issues.front(), 2, "");
  } else {
    page += "<nav aria-labelledby=\"hefte\">\n" + Heading(2, "hefte", "Hefte") + "<ul>\n";
    for (std::size_t i = 0; i < issues.size(); ++i) {
      page += "<li><a href=\"#heft-" + std::to_string(i + 1) + "\">" + Html(issues[i].title) + "</a> (" +
              Html(ScreenName(issues[i].folder)) + ")</li>\n";
    }
    page += "</ul>\n</nav>\n";
    for (std::size_t i = 0; i < issues.size(); ++i) {
      const std::string id = "heft-" + std::to_string(i + 1);
      page += "<section id=\"" + id + "\" aria-labelledby=\"" + id + "-titel\">\n" +
              Heading(2, id + "-titel", Html(issues[i].title)) + "<p class=\"ordner\">" +
              Html(ScreenName(issues[i].folder)) + "</p>\n";
      AddIssue(page, issues[i], 3, id + "-");
      page += "</section>\n";
    }
  }
  page += "</main>\n</body>\n</html>\n";
  return page;
}

std::string PlainText(const std::vector<IssueText>& issues, bool utf8) {
  std::string text;
  for (const IssueText& issue : issues) {
    std::string header = ShownLine(issue.title);
    if (!issue.folder.empty()) header += " (" + issue.folder + ")";
    AddHeader(text, header, '=', utf8);
    for (const ArticleText& article : issue.articles) {
      AddHeader(text, ShownLine(article.title) + " (" + ShownLine(article.file) + ")", '-', utf8);
      for (const std::string& line : article.lines) text += InCharset(ShownLine(line), utf8) + "\n";
      text += "\n";
    }
  }
  if (text.ends_with("\n\n")) text.pop_back();  // the blank line goes between articles, not after the last
  return text;
}

}  // namespace magazin
