// The command line.
#include "session/options.h"

namespace magazin {

const char* const HelpText =
    "Aufruf: magazin [--no-mouse] [--lf] [--utf8] [--colors=24|256|16|mono] [HEFT]\n"
    "        magazin --window [--aspect] [--no-mouse] [--lf] [--utf8] [HEFT]\n"
    "        magazin --headless [--no-mouse] [--lf] [--utf8] [--input EREIGNISSE]\n"
    "                [--dump DATEI] [--text DATEI] [--screenshot DATEI.png] [HEFT]\n"
    "        magazin --export-html DATEI [--export-text DATEI] [--lf] [--utf8] [HEFT]\n"
    "        magazin --export-text DATEI [--lf] [--utf8] [HEFT]\n"
    "        magazin --grep WORT [--lf] [--utf8] [HEFT]\n"
    "\n"
    "Zeigt ein Heft eines Diskettenmagazins: das Inhaltsverzeichnis und die Artikel.\n"
    "HEFT ist das Verzeichnis des Hefts, ein Archiv (ZIP, LHA, ARJ, RAR, 7z, tar,\n"
    "...) oder ein Diskettenabbild, auch ARCHIV/ORDNER für einen Ordner darin\n"
    "(Vorgabe: das aktuelle Verzeichnis). Entpackt wird nichts auf die Platte.\n"
    "Ohne --headless im Terminal, aus dem magazin gestartet wurde.\n"
    "\n"
    "  --window            in einem Fenster mit den eigenen Zeichen des Hefts\n"
    "  --aspect            das Fenster im Seitenverhältnis 4:3 eines VGA-Monitors\n"
    "  --headless          ohne Bildschirm laufen, gesteuert durch --input\n"
    "  --no-mouse          ohne Maustreiber\n"
    "                      (im Terminal bleibt so die Textauswahl mit der Maus)\n"
    "  --lf                auch ein Zeilenvorschub allein beendet eine Zeile\n"
    "                      (für Kopien, deren Zeilenenden umgewandelt wurden)\n"
    "  --utf8              die Dateien des Hefts sind in UTF-8; sie werden in die\n"
    "                      Codepage 437 zurückgewandelt, Zeichen ohne Code als ?\n"
    "  --colors=TIEFE      Farben im Terminal: 24 (24 Bit), 256, 16 oder mono;\n"
    "                      Vorgabe nach NO_COLOR, COLORTERM und TERM\n"
    "  --input EREIGNISSE  Tasten und Mausaktionen, durch Leerzeichen getrennt,\n"
    "                      je eine pro Warten auf Eingabe:\n"
    "                        Up Down Left Right Home End PgUp PgDn Ins Del Enter\n"
    "                        Space Esc Backspace Tab F1 ... F10,\n"
    "                        ein Zeichen (a, Q, 5), key:N, ext:N,\n"
    "                        click:Z,S rclick:Z,S mclick:Z,S bclick:Z,S move:Z,S\n"
    "                        press:Z,S:W gefolgt von release (Z Zeile, S Spalte),\n"
    "                        TASTE+MAUS in derselben Abfrage, z. B. Down+click:20,5\n"
    "  --dump DATEI        am Ende die 4480 Bytes des Bildspeichers schreiben\n"
    "  --text DATEI        am Ende den Bildschirm als 28 Zeilen UTF-8 schreiben\n"
    "  --screenshot DATEI.png  am Ende das Bild des Bildschirms schreiben (720 x 400)\n"
    "                      (bei allen dreien steht \"-\" für die Standardausgabe)\n"
    "  --export-html DATEI das ganze Heft als eine HTML-Seite schreiben, in den\n"
    "                      Farben des Bildschirms, und enden\n"
    "  --export-text DATEI alle Artikel des Hefts als Text schreiben, im Zeichensatz\n"
    "                      der Umgebung, und enden\n"
    "                      (bei beiden steht \"-\" für die Standardausgabe; aus einem\n"
    "                      Regal jedes Heft darin, in seiner Reihenfolge)\n"
    "  --grep WORT         alle Artikel des Hefts (jedes Hefts im Regal) nach WORT\n"
    "                      durchsuchen, gleich in welcher Schreibung, und jede Zeile\n"
    "                      damit als DATEI:ZEILE: Text ausgeben\n"
    "                      (im Regal als ORDNER/DATEI:ZEILE: Text)\n"
    "  --help              diese Hilfe\n"
    "  --version           die Version\n"
    "\n"
    "Rückgabewerte: 0 verlassen, Ereignisse zu Ende oder geschrieben, 1 Inhaltsdatei\n"
    "fehlt oder fehlerhaft, 2 falscher Aufruf oder eine Ausgabe, die sich nicht\n"
    "schreiben ließ (auch die Standardausgabe), 3 Laufzeitfehler, 4 interner Fehler,\n"
    "130 mit Strg-C abgebrochen. Mit --grep wie bei grep: 0 gefunden, 1 nichts\n"
    "gefunden, 2 ein Fehler.\n";

const char* const VersionText = "magazin 0.1\n";

std::vector<OutputRequest> RequestedOutputs(const Options& options) {
  std::vector<OutputRequest> outputs;
  if (!options.dump_file.empty()) outputs.push_back({"--dump", options.dump_file});
  if (!options.text_file.empty()) outputs.push_back({"--text", options.text_file});
  if (!options.screenshot_file.empty()) outputs.push_back({"--screenshot", options.screenshot_file});
  if (!options.export_html_file.empty()) outputs.push_back({"--export-html", options.export_html_file});
  if (!options.export_text_file.empty()) outputs.push_back({"--export-text", options.export_text_file});
  return outputs;
}

std::variant<Options, std::string> ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool directory_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string argument = arguments[i];
    std::string value;
    bool has_value = false;
    if (argument.starts_with("--") && argument.find('=') != std::string::npos) {
      value = argument.substr(argument.find('=') + 1);
      argument = argument.substr(0, argument.find('='));
      has_value = true;
    }
    auto take_value = [&](std::string& target) -> bool {
      if (!has_value) {
        if (i + 1 >= arguments.size()) return false;
        value = arguments[++i];
      }
      target = value;
      return true;
    };
    bool flag = argument == "--headless" || argument == "--no-mouse" || argument == "--help" ||
                argument == "--version" || argument == "--window" || argument == "--aspect" ||
                argument == "--lf" || argument == "--utf8";
    if (flag && has_value) return "Die Option " + argument + " nimmt keinen Wert.";
    if (argument == "--headless") {
      options.headless = true;
    } else if (argument == "--window") {
      options.window = true;
    } else if (argument == "--aspect") {
      options.aspect = true;
    } else if (argument == "--no-mouse") {
      options.no_mouse = true;
    } else if (argument == "--lf") {
      options.lf = true;
    } else if (argument == "--utf8") {
      options.utf8 = true;
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (argument == "--version") {
      options.version = true;
    } else if (argument == "--input" || argument == "--dump" || argument == "--text" ||
               argument == "--screenshot") {
      std::string& target = argument == "--input"  ? options.input
                            : argument == "--dump" ? options.dump_file
                            : argument == "--text" ? options.text_file
                                                   : options.screenshot_file;
      if (!take_value(target)) return "Der Option " + argument + " fehlt ihr Wert.";
    } else if (argument == "--export-html" || argument == "--export-text") {
      std::string& target = argument == "--export-html" ? options.export_html_file : options.export_text_file;
      if (!take_value(target) || target.empty()) return "Der Option " + argument + " fehlt ihr Wert.";
    } else if (argument == "--grep") {
      std::string pattern;
      if (!take_value(pattern)) return "Der Option --grep fehlt ihr Wert.";
      if (pattern.empty()) return "Die Option --grep braucht ein Wort, nach dem sie sucht.";
      options.grep_pattern = pattern;
    } else if (argument == "--colors") {
      std::string depth;
      if (!take_value(depth)) return "Der Option --colors fehlt ihr Wert.";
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
    } else if (argument.size() > 1 && argument[0] == '-') {
      return "Unbekannte Option " + argument + ".";
    } else {
      if (directory_given) return "Nur ein Heftverzeichnis, bitte: " + argument + "?";
      options.issue_directory = argument;
      directory_given = true;
    }
  }
  if (options.window && options.headless) return "Entweder --window oder --headless, nicht beide.";
  if (options.aspect && !options.window) return "Die Option --aspect gilt nur mit --window.";
  if (!options.headless && (!options.input.empty() || !options.dump_file.empty() || !options.text_file.empty() ||
                            !options.screenshot_file.empty())) {
    return "Die Optionen --input, --dump, --text und --screenshot gelten nur mit --headless.";
  }
  const bool exports = !options.export_html_file.empty() || !options.export_text_file.empty();
  if ((exports || options.grep_pattern) && (options.window || options.headless)) {
    return "Die Optionen --export-html, --export-text und --grep gelten nicht mit --window oder --headless.";
  }
  if (exports && options.grep_pattern) return "Entweder --grep oder --export-html und --export-text, nicht beides.";
  return options;
}

}  // namespace magazin
