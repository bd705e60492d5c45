// Text stand-ins for the built-in glyphs: one Unicode character and one ASCII byte for each code.
#include "program/display/stand_ins.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace magazin {

namespace {

struct StandInRow {
  int code;
  std::string_view unicode;  // UTF-8, one terminal column wide
  char ascii;                // printable ASCII
};

// One row per code, in code order. Box pieces keep their Unicode counterparts; 211 is not a box
// piece but the left half of the close symbol, whose right half is 173.
constexpr std::array<StandInRow, 256> kStandIns{{
    {0, " ", ' '},              // empty
    {1, " ", ' '},              // empty
    {2, " ", ' '},              // empty
    {3, " ", ' '},              // empty
    {4, " ", ' '},              // empty
    {5, " ", ' '},              // empty
    {6, " ", ' '},              // empty
    {7, " ", ' '},              // empty
    {8, " ", ' '},              // empty
    {9, " ", ' '},              // empty
    {10, " ", ' '},             // empty
    {11, " ", ' '},             // empty
    {12, " ", ' '},             // empty
    {13, " ", ' '},             // empty
    {14, " ", ' '},             // empty
    {15, " ", ' '},             // empty
    {16, " ", ' '},             // empty
    {17, " ", ' '},             // empty
    {18, " ", ' '},             // empty
    {19, " ", ' '},             // empty
    {20, " ", ' '},             // empty
    {21, "§", 'S'},             // section sign
    {22, " ", ' '},             // empty
    {23, "◣", '>'},             // mouse pointer
    {24, "↑", '^'},             // scroll arrow up
    {25, "↓", 'v'},             // scroll arrow down
    {26, " ", ' '},             // empty
    {27, " ", ' '},             // empty
    {28, " ", ' '},             // empty
    {29, " ", ' '},             // empty
    {30, " ", ' '},             // empty
    {31, " ", ' '},             // empty
    {32, " ", ' '},             // empty
    {33, "!", '!'},
    {34, "\"", '"'},
    {35, "#", '#'},
    {36, "$", '$'},
    {37, "%", '%'},
    {38, "&", '&'},
    {39, "'", '\''},
    {40, "(", '('},
    {41, ")", ')'},
    {42, "*", '*'},
    {43, "+", '+'},
    {44, ",", ','},
    {45, "-", '-'},
    {46, ".", '.'},
    {47, "/", '/'},
    {48, "0", '0'},
    {49, "1", '1'},
    {50, "2", '2'},
    {51, "3", '3'},
    {52, "4", '4'},
    {53, "5", '5'},
    {54, "6", '6'},
    {55, "7", '7'},
    {56, "8", '8'},
    {57, "9", '9'},
    {58, ":", ':'},
    {59, ";", ';'},
    {60, "<", '<'},
    {61, "=", '='},
    {62, ">", '>'},
    {63, "?", '?'},
    {64, "@", '@'},
    {65, "A", 'A'},
    {66, "B", 'B'},
    {67, "C", 'C'},
    {68, "D", 'D'},
    {69, "E", 'E'},
    {70, "F", 'F'},
    {71, "G", 'G'},
    {72, "H", 'H'},
    {73, "I", 'I'},
    {74, "J", 'J'},
    {75, "K", 'K'},
    {76, "L", 'L'},
    {77, "M", 'M'},
    {78, "N", 'N'},
    {79, "O", 'O'},
    {80, "P", 'P'},
    {81, "Q", 'Q'},
    {82, "R", 'R'},
    {83, "S", 'S'},
    {84, "T", 'T'},
    {85, "U", 'U'},
    {86, "V", 'V'},
    {87, "W", 'W'},
    {88, "X", 'X'},
    {89, "Y", 'Y'},
    {90, "Z", 'Z'},
    {91, "[", '['},
    {92, "\\", '\\'},
    {93, "]", ']'},
    {94, "^", '^'},
    {95, "_", '_'},
    {96, "`", '`'},
    {97, "a", 'a'},
    {98, "b", 'b'},
    {99, "c", 'c'},
    {100, "d", 'd'},
    {101, "e", 'e'},
    {102, "f", 'f'},
    {103, "g", 'g'},
    {104, "h", 'h'},
    {105, "i", 'i'},
    {106, "j", 'j'},
    {107, "k", 'k'},
    {108, "l", 'l'},
    {109, "m", 'm'},
    {110, "n", 'n'},
    {111, "o", 'o'},
    {112, "p", 'p'},
    {113, "q", 'q'},
    {114, "r", 'r'},
    {115, "s", 's'},
    {116, "t", 't'},
    {117, "u", 'u'},
    {118, "v", 'v'},
    {119, "w", 'w'},
    {120, "x", 'x'},
    {121, "y", 'y'},
    {122, "z", 'z'},
    {123, "{", '{'},
    {124, "|", '|'},
    {125, "}", '}'},
    {126, "~", '~'},
    {127, " ", ' '},            // empty
    {128, "€", 'E'},            // euro sign
    {129, "ü", 'u'},            // u umlaut
    {130, "é", 'e'},            // e acute
    {131, " ", ' '},            // empty
    {132, "ä", 'a'},            // a umlaut
    {133, " ", ' '},            // empty
    {134, " ", ' '},            // empty
    {135, " ", ' '},            // empty
    {136, " ", ' '},            // empty
    {137, " ", ' '},            // empty
    {138, " ", ' '},            // empty
    {139, " ", ' '},            // empty
    {140, " ", ' '},            // empty
    {141, " ", ' '},            // empty
    {142, "Ä", 'A'},            // A umlaut
    {143, " ", ' '},            // empty
    {144, " ", ' '},            // empty
    {145, " ", ' '},            // empty
    {146, " ", ' '},            // empty
    {147, " ", ' '},            // empty
    {148, "ö", 'o'},            // o umlaut
    {149, " ", ' '},            // empty
    {150, " ", ' '},            // empty
    {151, " ", ' '},            // empty
    {152, " ", ' '},            // empty
    {153, "Ö", 'O'},            // O umlaut
    {154, "Ü", 'U'},            // U umlaut
    {155, " ", ' '},            // empty
    {156, " ", ' '},            // empty
    {157, " ", ' '},            // empty
    {158, " ", ' '},            // empty
    {159, " ", ' '},            // empty
    {160, " ", ' '},            // empty
    {161, " ", ' '},            // empty
    {162, " ", ' '},            // empty
    {163, " ", ' '},            // empty
    {164, " ", ' '},            // empty
    {165, " ", ' '},            // empty
    {166, " ", ' '},            // empty
    {167, " ", ' '},            // empty
    {168, " ", ' '},            // empty
    {169, " ", ' '},            // empty
    {170, " ", ' '},            // empty
    {171, "½", '/'},            // one half
    {172, "¼", '/'},            // one quarter
    {173, "▕", ']'},            // close symbol, right half
    {174, "«", '<'},            // left guillemet
    {175, "»", '>'},            // right guillemet
    {176, "░", '#'},            // light shade
    {177, "▒", '#'},            // medium shade
    {178, "▓", '#'},            // dark shade
    {179, "│", '|'},            // box light vertical
    {180, "┤", '+'},            // box light vertical and left
    {181, "╡", '+'},            // box vertical single and left double
    {182, "╢", '+'},            // box vertical double and left single
    {183, "╖", '+'},            // box down double and left single
    {184, "╕", '+'},            // box down single and left double
    {185, "╣", '+'},            // box double vertical and left
    {186, "║", '|'},            // box double vertical
    {187, "╗", '+'},            // box double down and left
    {188, "╝", '+'},            // box double up and left
    {189, "╜", '+'},            // box up double and left single
    {190, "╛", '+'},            // box up single and left double
    {191, "┐", '+'},            // box light down and left
    {192, "└", '+'},            // box light up and right
    {193, "┴", '+'},            // box light up and horizontal
    {194, "┬", '+'},            // box light down and horizontal
    {195, "├", '+'},            // box light vertical and right
    {196, "─", '-'},            // box light horizontal
    {197, "┼", '+'},            // box light vertical and horizontal
    {198, "╞", '+'},            // box vertical single and right double
    {199, "╟", '+'},            // box vertical double and right single
    {200, "╚", '+'},            // box double up and right
    {201, "╔", '+'},            // box double down and right
    {202, "╩", '+'},            // box double up and horizontal
    {203, "╦", '+'},            // box double down and horizontal
    {204, "╠", '+'},            // box double vertical and right
    {205, "═", '='},            // box double horizontal
    {206, "╬", '+'},            // box double vertical and horizontal
    {207, "╧", '+'},            // box up single and horizontal double
    {208, "╨", '+'},            // box up double and horizontal single
    {209, "╤", '+'},            // box down single and horizontal double
    {210, "╥", '+'},            // box down double and horizontal single
    {211, "⊠", '['},            // close symbol, left half
    {212, "╘", '+'},            // box up single and right double
    {213, "╒", '+'},            // box down single and right double
    {214, "╓", '+'},            // box down double and right single
    {215, "╫", '+'},            // box vertical double and horizontal single
    {216, "╪", '+'},            // box vertical single and horizontal double
    {217, "┘", '+'},            // box light up and left
    {218, "┌", '+'},            // box light down and right
    {219, "█", '#'},            // full block
    {220, "▄", '#'},            // lower half block
    {221, "▌", '#'},            // left half block
    {222, "▐", '#'},            // right half block
    {223, "▀", '#'},            // upper half block
    {224, "α", 'a'},            // alpha
    {225, "ß", 's'},            // sharp s
    {226, " ", ' '},            // empty
    {227, "π", 'n'},            // pi
    {228, "Σ", 'E'},            // capital sigma
    {229, " ", ' '},            // empty
    {230, " ", ' '},            // empty
    {231, " ", ' '},            // empty
    {232, " ", ' '},            // empty
    {233, " ", ' '},            // empty
    {234, " ", ' '},            // empty
    {235, " ", ' '},            // empty
    {236, " ", ' '},            // empty
    {237, " ", ' '},            // empty
    {238, " ", ' '},            // empty
    {239, " ", ' '},            // empty
    {240, " ", ' '},            // empty
    {241, " ", ' '},            // empty
    {242, " ", ' '},            // empty
    {243, " ", ' '},            // empty
    {244, " ", ' '},            // empty
    {245, " ", ' '},            // empty
    {246, "÷", '/'},            // division sign
    {247, "≈", '~'},            // almost equal
    {248, "°", 'o'},            // degree sign
    {249, "•", '*'},            // bullet
    {250, "·", '.'},            // middle dot
    {251, "√", 'v'},            // square root
    {252, "ⁿ", 'n'},            // superscript n
    {253, "²", '2'},            // superscript two
    {254, "■", '#'},            // small filled square
    {255, " ", ' '},            // empty
}};

constexpr bool InCodeOrder() {
  for (std::size_t i = 0; i < kStandIns.size(); ++i) {
    if (kStandIns[i].code != static_cast<int>(i)) return false;
  }
  return true;
}
static_assert(InCodeOrder(), "the stand-ins are one row per code, in code order");

}  // namespace

std::string_view StandIn(std::uint8_t code) { return kStandIns[code].unicode; }

std::string_view AsciiStandIn(std::uint8_t code) { return {&kStandIns[code].ascii, 1}; }

std::optional<std::uint8_t> CodeOfStandIn(std::string_view character) {
  if (character == " ") return static_cast<std::uint8_t>(' ');
  for (const StandInRow& row : kStandIns) {
    if (row.unicode == character && row.unicode != " ") return static_cast<std::uint8_t>(row.code);
  }
  return std::nullopt;
}

std::optional<std::string> CodesOfStandIns(std::string_view text) {
  std::string codes;
  while (!text.empty()) {
    const auto lead = static_cast<unsigned char>(text.front());
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::optional<std::uint8_t> code = CodeOfStandIn(text.substr(0, length));
    if (!code) return std::nullopt;
    codes += static_cast<char>(*code);
    text.remove_prefix(std::min(length, text.size()));
  }
  return codes;
}

}  // namespace magazin
