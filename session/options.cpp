// The command line: one table of options, read by magazin and by magazin-window, and the help
// made from it.
#include "session/options.h"

#include <algorithm>
#include <array>
#include <iostream>

#include "platform/program_end.h"
#include "session/console_print.h"
#include "session/screen_text.h"

namespace magazin {

namespace {

// Turns the command line into an Options or a German message, and makes the help from the same
// table of rows. ReadCommandLine calls ParseOptions, which finds each option's row, lets the row's
// take store the value, and afterwards checks the combination against the rows' run bits. A take
// reports a problem as text, and an empty string means that all went well. UsageLines and
// OptionLines walk the table in its order, so moving a row moves it in the help too.
std::string SetFlag(bool Options::*flag, Options& options) {
  options.*flag = true;
  return {};
}

std::string SetColours(Options& options, const std::string& depth) {
  if (depth == "24") {
    options.colours = ColoursOption::Colours24;
  } else if (depth == "256") {
    options.colours = ColoursOption::Colours256;
  } else if (depth == "16") {
    options.colours = ColoursOption::Colours16;
  } else if (depth == "mono") {
    options.colours = ColoursOption::Mono;
  } else {
    return "Die Option --colors nimmt 24, 256, 16 oder mono, nicht " + depth + ".";
  }
  return {};
}

// An output file: an empty name is no name.
std::string SetExport(std::string Options::*file, const char* option, Options& options, const std::string& path) {
  // The run is chosen by whether a file name is set. If --export-html= were let through, the run
  // would come out as the terminal, and the call would be refused for the wrong run instead of the
  // absent value.
  if (path.empty()) return std::string("Der Option ") + option + " fehlt ihr Wert.";
  options.*file = path;
  return {};
}

constexpr unsigned Screens = runs::Terminal | runs::Window | runs::Headless;

// In the order of the help. The usage lines list each run's options in this order, those that
// choose the run first.
const std::array<OptionRow, 18> Table{{
    {"--window", "", "", runs::Window, true,
     [](Options& o, const std::string&) { return SetFlag(&Options::window, o); },
     "in einem Fenster mit den eigenen Zeichen des Hefts"},
    {"--aspect", "", "", runs::Window, false,
     [](Options& o, const std::string&) { return SetFlag(&Options::aspect, o); },
     "das Fenster im Seitenverhältnis 4:3 eines VGA-Monitors"},
    {"--headless", "", "", runs::Headless, true,
     [](Options& o, const std::string&) { return SetFlag(&Options::headless, o); },
     "ohne Bildschirm laufen, gesteuert durch --input"},
    {"--no-mouse", "", "", Screens, false,
     [](Options& o, const std::string&) { return SetFlag(&Options::no_mouse, o); },
     "ohne Maustreiber\n(im Terminal bleibt so die Textauswahl mit der Maus)"},
    {"--lf", "", "", runs::Every, false, [](Options& o, const std::string&) { return SetFlag(&Options::lf, o); },
     "auch ein Zeilenvorschub allein beendet eine Zeile\n(für Kopien, deren Zeilenenden umgewandelt wurden)"},
    {"--utf8", "", "", runs::Every, false, [](Options& o, const std::string&) { return SetFlag(&Options::utf8, o); },
     "die Dateien des Hefts sind in UTF-8; sie werden in die\nCodepage 437 zurückgewandelt, Zeichen ohne Code als ?"},
    {"--weiter", "", "", Screens, false,
     [](Options& o, const std::string&) { return SetFlag(&Options::weiter, o); },
     "jedes Heft dort öffnen, wo es zuletzt verlassen wurde, und\n"
     "beim Verlassen merken, wo; in $XDG_STATE_HOME/magazin/\n"
     "(sonst ~/.local/state/magazin/); auch MAGAZIN_WEITER=1"},
    {"--colors", "TIEFE", "24|256|16|mono", runs::Terminal, false, SetColours,
     "Farben im Terminal: 24 (24 Bit), 256, 16 oder mono;\nVorgabe nach NO_COLOR, COLORTERM und TERM"},
    {"--input", "EREIGNISSE", "", runs::Headless, false,
     [](Options& o, const std::string& v) {
       o.input = v;
       return std::string();
     },
     "Tasten und Mausaktionen, durch Leerzeichen getrennt,\n"
     "je eine pro Warten auf Eingabe:\n"
     "  Up Down Left Right Home End PgUp PgDn Ins Del Enter\n"
     "  Space Esc Backspace Tab F1 ... F10,\n"
     "  ein Zeichen (a, Q, 5), key:N, ext:N,\n"
     "  click:Z,S rclick:Z,S mclick:Z,S bclick:Z,S move:Z,S\n"
     "  press:Z,S:W gefolgt von release (Z Zeile, S Spalte),\n"
     "  TASTE+MAUS in derselben Abfrage, z. B. Down+click:20,5"},
    {"--dump", "DATEI", "", runs::Headless, false,
     [](Options& o, const std::string& v) {
       o.dump_file = v;
       return std::string();
     },
     "am Ende die 4480 Bytes des Bildspeichers schreiben"},
    {"--text", "DATEI", "", runs::Headless, false,
     [](Options& o, const std::string& v) {
       o.text_file = v;
       return std::string();
     },
     "am Ende den Bildschirm als 28 Zeilen UTF-8 schreiben"},
    {"--screenshot", "DATEI.png", "", runs::Headless, false,
     [](Options& o, const std::string& v) {
       o.screenshot_file = v;
       return std::string();
     },
     "am Ende das Bild des Bildschirms schreiben (720 x 400)\n"
     "(bei allen dreien steht \"-\" für die Standardausgabe)"},
    {"--export-html", "DATEI", "", runs::Export, true,
     [](Options& o, const std::string& v) { return SetExport(&Options::export_html_file, "--export-html", o, v); },
     "das ganze Heft als eine HTML-Seite schreiben, in den\nFarben des Bildschirms, und enden"},
    {"--export-text", "DATEI", "", runs::Export, true,
     [](Options& o, const std::string& v) { return SetExport(&Options::export_text_file, "--export-text", o, v); },
     "alle Artikel des Hefts als Text schreiben, im Zeichensatz\n"
     "der Umgebung, und enden\n"
     "(bei beiden steht \"-\" für die Standardausgabe; aus einem\n"
     "Regal jedes Heft darin, in seiner Reihenfolge)"},
    {"--grep", "WORT", "", runs::Grep, true,
     [](Options& o, const std::string& v) {
       // That grep_pattern is set at all chooses the run; ParseOptions does not look whether it is
       // empty, so an empty word has to be turned away before it is stored.
       if (v.empty()) return std::string("Die Option --grep braucht ein Wort, nach dem sie sucht.");
       o.grep_pattern = v;
       return std::string();
     },
     "alle Artikel des Hefts (jedes Hefts im Regal) nach WORT\n"
     "durchsuchen, gleich in welcher Schreibung, und jede Zeile\n"
     "damit als DATEI:ZEILE: Text ausgeben\n"
     "(im Regal als ORDNER/DATEI:ZEILE: Text)"},
    // Given, these two are all that is done: they go with any run, and the usage lines leave them out.
    {"--help", "", "", runs::Every, false, [](Options& o, const std::string&) { return SetFlag(&Options::help, o); },
     "diese Hilfe", "-h"},
    {"--version", "", "", runs::Every, false,
     [](Options& o, const std::string&) { return SetFlag(&Options::version, o); }, "die Version"},
    // Not an option: ends them.
    {"--", "", "", runs::Every, false, [](Options&, const std::string&) { return std::string(); },
     "was folgt, ist das Heft, auch wenn es mit - beginnt"},
}};

bool ListedInUsage(const OptionRow& row) { return row.name != "--help" && row.name != "--version" && row.name != "--"; }

// Compares whole names, so --col does not find --colors. The pointer leads into the constant Table
// and may be kept; null means unknown.
const OptionRow* FindRow(std::string_view name) {
  for (const OptionRow& row : Table) {
    if (row.name == name || (!row.alias.empty() && row.alias == name)) return &row;
  }
  return nullptr;
}

// Where an option counts, for the message when it is given elsewhere: "im Terminal, mit
// --window oder --headless".
std::string RunsNamed(unsigned taking) {
  // Tests each bit on its own, in the order of this list. For Screens, 1 | 2 | 4 = 7, the result
  // is "im Terminal, mit --window oder mit --headless"; for runs::Window alone it is "mit
  // --window".
  const std::pair<unsigned, const char*> names[] = {
      {runs::Terminal, "im Terminal"},
      {runs::Window, "mit --window"},
      {runs::Headless, "mit --headless"},
      {runs::Export, "mit --export-html oder --export-text"},
      {runs::Grep, "mit --grep"},
  };
  std::vector<std::string> parts;
  for (const auto& [run, name] : names) {
    if ((taking & run) != 0) parts.emplace_back(name);
  }
  std::string text;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) text += i + 1 == parts.size() ? " oder " : ", ";
    text += parts[i];
  }
  return text;
}

// An option as the usage lines write it: --colors=24|256|16|mono, --dump DATEI.
std::string UsageForm(const OptionRow& row) {
  std::string form(row.name);
  if (!row.choices.empty()) return form + "=" + std::string(row.choices);
  if (!row.value.empty()) form += " " + std::string(row.value);
  return form;
}

// The usage lines, one for each option that chooses a run (and one for the terminal, which none
// chooses), broken before 80 columns.
std::string UsageLines() {
  constexpr std::size_t Width = 80;
  const std::string indent(16, ' ');
  std::string text;
  // Writes one call, wrapped at words. Both openings are 15 characters long, so the words of each
  // call begin in the same column; an empty text tells that this is the first.
  auto add_line = [&](const std::vector<std::string>& words) {
    std::string line = text.empty() ? "Aufruf: magazin" : "        magazin";
    for (const std::string& word : words) {
      // The 1 is the blank before the word. A line may fill all 80 columns; a word that would end
      // in column 81 opens a new line.
      if (line.size() + 1 + word.size() > Width) {
        text += line + "\n";
        // One blank short of the indent, because the word brings a blank of its own: 15 + 1 puts
        // it in line with the words after "magazin".
        line = indent.substr(0, indent.size() - 1);
      }
      line += " " + word;
    }
    text += line + "\n";
  };
  for (const unsigned run : {runs::Terminal, runs::Window, runs::Headless, runs::Export, runs::Grep}) {
    std::vector<const OptionRow*> choosing, others;
    for (const OptionRow& row : Table) {
      if ((row.runs & run) == 0 || !ListedInUsage(row)) continue;
      (row.chooses_run ? choosing : others).push_back(&row);
    }
    // Writes a call led by one choosing option, with those after it in brackets and those before
    // it left out. For the export run, line_from(0) has --export-html DATEI [--export-text DATEI]
    // and line_from(1) only --export-text DATEI, so giving both is shown just once.
    auto line_from = [&](std::size_t first_choosing) {
      std::vector<std::string> words;
      for (std::size_t i = first_choosing; i < choosing.size(); ++i) {
        words.push_back(i == first_choosing ? UsageForm(*choosing[i]) : "[" + UsageForm(*choosing[i]) + "]");
      }
      for (const OptionRow* row : others) words.push_back("[" + UsageForm(*row) + "]");
      words.emplace_back("[HEFT]");
      add_line(words);
    };
    // The terminal run has no choosing option, and the loop below writes nothing for it; its line
    // is written here, with optional parts only.
    if (choosing.empty()) line_from(0);
    for (std::size_t i = 0; i < choosing.size(); ++i) line_from(i);
  }
  return text;
}

// The list of options: each name with its value, its help beside it from column 23 on.
std::string OptionLines() {
  constexpr std::size_t HelpColumn = 22;
  std::string text;
  for (const OptionRow& row : Table) {
    std::string head = "  " + std::string(row.name);
    if (!row.value.empty()) head += (row.choices.empty() ? " " : "=") + std::string(row.value);
    if (!row.alias.empty()) head += ", " + std::string(row.alias);
    // A head of 22 characters or more gets two blanks and pushes its first help line to the right:
    // with --screenshot DATEI.png it is 24 long, so the help begins in column 27. The lines after
    // it begin in column 23 again.
    head += head.size() < HelpColumn ? std::string(HelpColumn - head.size(), ' ') : std::string("  ");
    std::string_view help = row.help;
    bool first = true;
    while (!help.empty()) {
      const std::size_t end = help.find('\n');
      text += (first ? head : std::string(HelpColumn, ' ')) + std::string(help.substr(0, end)) + "\n";
      first = false;
      help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    }
  }
  return text;
}

}  // namespace

std::span<const OptionRow> OptionTable() { return Table; }

std::string HelpText() {
  return UsageLines() +
         "\n"
         "Zeigt ein Heft eines Diskettenmagazins: das Inhaltsverzeichnis und die Artikel.\n"
         "HEFT ist das Verzeichnis des Hefts, ein Archiv (ZIP, LHA, ARJ, RAR, 7z, tar,\n"
         "...) oder ein Diskettenabbild, auch ARCHIV/ORDNER für einen Ordner darin\n"
         "(Vorgabe: das aktuelle Verzeichnis). Entpackt wird nichts auf die Platte.\n"
         "Ohne --headless im Terminal, aus dem magazin gestartet wurde.\n"
         "\n" +
         OptionLines() +
         "\n"
         "Rückgabewerte: 0 verlassen, Ereignisse zu Ende oder geschrieben, 1 Inhaltsdatei\n"
         "fehlt oder fehlerhaft, 2 falscher Aufruf oder eine Ausgabe, die sich nicht\n"
         "schreiben ließ (auch die Standardausgabe), 3 Laufzeitfehler, 4 interner Fehler,\n"
         "130 mit Strg-C abgebrochen, 128 + N durch das Signal N beendet. Mit --grep wie\n"
         "bei grep: 0 gefunden, 1 nichts gefunden, 2 ein Fehler.\n";
}

std::string WrongCallText(const std::string& message) {
  return "magazin: " + message + "\nMehr mit: magazin --help\n";
}

const char* const VersionText = "magazin 0.1\n";

std::variant<Options, int> ReadCommandLine(const std::vector<std::string>& arguments) {
  auto parsed = ParseOptions(arguments);
  if (auto* message = std::get_if<std::string>(&parsed)) {
    std::cerr << LocaleText(WrongCallText(*message));
    return ExitUsage;
  }
  const Options& options = std::get<Options>(parsed);
  if (!options.help && !options.version) return options;
  // With both given, the help is printed and the version is not. The failure text is empty when
  // the output was taken; otherwise the call ends with ExitUsage, so a script does not take lost
  // help for success.
  const std::string failure = WriteStandardOutput(options.help ? LocaleText(HelpText()) : VersionText);
  if (failure.empty()) return ExitLeft;
  std::cerr << LocaleText("magazin: " + failure + "\n");
  return ExitUsage;
}

// Goes by the names alone: an empty one was not asked for. For options from ParseOptions, which
// refuses mixed runs, the first three and the last two do not occur together.
std::vector<OutputRequest> RequestedOutputs(const Options& options) {
  std::vector<OutputRequest> outputs;
  if (!options.dump_file.empty()) outputs.push_back({"--dump", options.dump_file});
  if (!options.text_file.empty()) outputs.push_back({"--text", options.text_file});
  if (!options.screenshot_file.empty()) outputs.push_back({"--screenshot", options.screenshot_file});
  if (!options.export_html_file.empty()) outputs.push_back({"--export-html", options.export_html_file});
  if (!options.export_text_file.empty()) outputs.push_back({"--export-text", options.export_text_file});
  return outputs;
}

// Works in two steps. The loop stores each option as it comes and stops at the first mistake;
// which options go together is judged only afterwards, since --aspect may stand before --window. A
// value given twice is overwritten: --colors=16 --colors=mono ends as mono.
std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool directory_given = false;
  bool options_ended = false;
  std::vector<const OptionRow*> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument are too short for an option and count as the issue.
    if (options_ended || argument.size() < 2 || argument[0] != '-') {
      // issue_directory begins as ".", so it cannot tell whether an issue was given; the flag can,
      // even when the argument is "." itself.
      if (directory_given) return "Nur ein Heftverzeichnis, bitte: " + argument + "?";
      options.issue_directory = argument;
      directory_given = true;
      continue;
    }
    // Met before the table is searched, so its row there serves the help. Only the first one ends
    // the options: a second "--" is taken as the issue.
    if (argument == "--") {
      options_ended = true;
      continue;
    }
    // The first = divides, so --grep=a=b searches for a=b. A short option is not divided: -h=x is
    // looked up whole and is unknown.
    const std::size_t equals = argument.starts_with("--") ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = FindRow(name);
    if (row == nullptr) return "Unbekannte Option " + name + ".";
    std::string value;
    if (row->value.empty()) {
      if (equals != std::string::npos) return "Die Option " + std::string(row->name) + " nimmt keinen Wert.";
    } else if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is the value whatever it looks like: --dump - names standard output, and
      // --dump --lf a file called --lf. Moving i on keeps it from being read again as an option.
      value = arguments[++i];
    } else {
      return "Der Option " + std::string(row->name) + " fehlt ihr Wert.";
    }
    if (std::string message = row->take(options, value); !message.empty()) return message;
    given.push_back(row);
  }
  // Comes before the checks of the combination, so --window --headless --help still gives the
  // help.
  if (options.help || options.version) return options;
  const bool exports = !options.export_html_file.empty() || !options.export_text_file.empty();
  if (options.window && options.headless) return "Entweder --window oder --headless, nicht beide.";
  if ((exports || options.grep_pattern) && (options.window || options.headless)) {
    return "Die Optionen --export-html, --export-text und --grep gelten nicht mit --window oder --headless.";
  }
  if (exports && options.grep_pattern) return "Entweder --grep oder --export-html und --export-text, nicht beides.";
  // The checks above leave at most one of these true, so the order of the tests decides nothing;
  // with none true it is the terminal.
  const unsigned run = options.window      ? runs::Window
                       : options.headless  ? runs::Headless
                       : exports           ? runs::Export
                       : options.grep_pattern ? runs::Grep
                                              : runs::Terminal;
  // One shared bit is enough. For --aspect without --window, runs is 2 and run is 1; 2 & 1 is 0,
  // and the message is "Die Option --aspect gilt nur mit --window."
  for (const OptionRow* row : given) {
    if ((row->runs & run) == 0) return "Die Option " + std::string(row->name) + " gilt nur " + RunsNamed(row->runs) + ".";
  }
  return options;
}

}  // namespace magazin
