#include "display/stand_ins.h"

#include <iterator>

namespace magazin {

namespace {

// Box pieces keep their Unicode counterparts; 211 is not a box piece but the left half of the close
// symbol, whose right half is 173.
constexpr std::string_view kStandIns[] = {
    " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
    " ", " ", " ", " ", " ",  // 0-20 empty
    "§",  // 21 section sign
    " ",  // 22 empty
    "◣",  // 23 mouse pointer
    "↑",  // 24 scroll arrow up
    "↓",  // 25 scroll arrow down
    " ", " ", " ", " ", " ", " ", " ",  // 26-32 empty
    "!", "\"", "#", "$", "%", "&", "'",  // 33-39
    "(", ")", "*", "+", ",", "-", ".", "/",  // 40-47
    "0", "1", "2", "3", "4", "5", "6", "7",  // 48-55
    "8", "9", ":", ";", "<", "=", ">", "?",  // 56-63
    "@", "A", "B", "C", "D", "E", "F", "G",  // 64-71
    "H", "I", "J", "K", "L", "M", "N", "O",  // 72-79
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 80-87
    "X", "Y", "Z", "[", "\\", "]", "^", "_",  // 88-95
    "`", "a", "b", "c", "d", "e", "f", "g",  // 96-103
    "h", "i", "j", "k", "l", "m", "n", "o",  // 104-111
    "p", "q", "r", "s", "t", "u", "v", "w",  // 112-119
    "x", "y", "z", "{", "|", "}", "~",  // 120-126
    " ",  // 127 empty
    "€",  // 128 euro sign
    "ü",  // 129 u umlaut
    "é",  // 130 e acute
    " ",  // 131 empty
    "ä",  // 132 a umlaut
    " ", " ", " ", " ", " ", " ", " ", " ", " ",  // 133-141 empty
    "Ä",  // 142 A umlaut
    " ", " ", " ", " ", " ",  // 143-147 empty
    "ö",  // 148 o umlaut
    " ", " ", " ", " ",  // 149-152 empty
    "Ö",  // 153 O umlaut
    "Ü",  // 154 U umlaut
    " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",  // 155-170 empty
    "½",  // 171 one half
    "¼",  // 172 one quarter
    "▕",  // 173 close symbol, right half
    "«",  // 174 left guillemet
    "»",  // 175 right guillemet
    "░",  // 176 light shade
    "▒",  // 177 medium shade
    "▓",  // 178 dark shade
    "│",  // 179 box light vertical
    "┤",  // 180 box light vertical and left
    "╡",  // 181 box vertical single and left double
    "╢",  // 182 box vertical double and left single
    "╖",  // 183 box down double and left single
    "╕",  // 184 box down single and left double
    "╣",  // 185 box double vertical and left
    "║",  // 186 box double vertical
    "╗",  // 187 box double down and left
    "╝",  // 188 box double up and left
    "╜",  // 189 box up double and left single
    "╛",  // 190 box up single and left double
    "┐",  // 191 box light down and left
    "└",  // 192 box light up and right
    "┴",  // 193 box light up and horizontal
    "┬",  // 194 box light down and horizontal
    "├",  // 195 box light vertical and right
    "─",  // 196 box light horizontal
    "┼",  // 197 box light vertical and horizontal
    "╞",  // 198 box vertical single and right double
    "╟",  // 199 box vertical double and right single
    "╚",  // 200 box double up and right
    "╔",  // 201 box double down and right
    "╩",  // 202 box double up and horizontal
    "╦",  // 203 box double down and horizontal
    "╠",  // 204 box double vertical and right
    "═",  // 205 box double horizontal
    "╬",  // 206 box double vertical and horizontal
    "╧",  // 207 box up single and horizontal double
    "╨",  // 208 box up double and horizontal single
    "╤",  // 209 box down single and horizontal double
    "╥",  // 210 box down double and horizontal single
    "⊠",  // 211 close symbol, left half
    "╘",  // 212 box up single and right double
    "╒",  // 213 box down single and right double
    "╓",  // 214 box down double and right single
    "╫",  // 215 box vertical double and horizontal single
    "╪",  // 216 box vertical single and horizontal double
    "┘",  // 217 box light up and left
    "┌",  // 218 box light down and right
    "█",  // 219 full block
    "▄",  // 220 lower half block
    "▌",  // 221 left half block
    "▐",  // 222 right half block
    "▀",  // 223 upper half block
    "α",  // 224 alpha
    "ß",  // 225 sharp s
    " ",  // 226 empty
    "π",  // 227 pi
    "Σ",  // 228 capital sigma
    " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ", " ",
    " ",  // 229-245 empty
    "÷",  // 246 division sign
    "≈",  // 247 almost equal
    "°",  // 248 degree sign
    "•",  // 249 bullet
    "·",  // 250 middle dot
    "√",  // 251 square root
    "ⁿ",  // 252 superscript n
    "²",  // 253 superscript two
    "■",  // 254 small filled square
    " ",  // 255 empty
};
static_assert(std::size(kStandIns) == 256);

constexpr char kAsciiStandIns[] = {
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ', ' ', ' ', ' ', ' ',  // 0-20 empty
    'S',  // 21 section sign
    ' ',  // 22 empty
    '>',  // 23 mouse pointer
    '^',  // 24 scroll arrow up
    'v',  // 25 scroll arrow down
    ' ', ' ', ' ', ' ', ' ', ' ', ' ',  // 26-32 empty
    '!', '"', '#', '$', '%', '&', '\'',  // 33-39
    '(', ')', '*', '+', ',', '-', '.', '/',  // 40-47
    '0', '1', '2', '3', '4', '5', '6', '7',  // 48-55
    '8', '9', ':', ';', '<', '=', '>', '?',  // 56-63
    '@', 'A', 'B', 'C', 'D', 'E', 'F', 'G',  // 64-71
    'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',  // 72-79
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W',  // 80-87
    'X', 'Y', 'Z', '[', '\\', ']', '^', '_',  // 88-95
    '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g',  // 96-103
    'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',  // 104-111
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w',  // 112-119
    'x', 'y', 'z', '{', '|', '}', '~',  // 120-126
    ' ',  // 127 empty
    'E',  // 128 euro sign
    'u',  // 129 u umlaut
    'e',  // 130 e acute
    ' ',  // 131 empty
    'a',  // 132 a umlaut
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',  // 133-141 empty
    'A',  // 142 A umlaut
    ' ', ' ', ' ', ' ', ' ',  // 143-147 empty
    'o',  // 148 o umlaut
    ' ', ' ', ' ', ' ',  // 149-152 empty
    'O',  // 153 O umlaut
    'U',  // 154 U umlaut
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',  // 155-170 empty
    '/',  // 171 one half
    '/',  // 172 one quarter
    ']',  // 173 close symbol, right half
    '<',  // 174 left guillemet
    '>',  // 175 right guillemet
    '#',  // 176 light shade
    '#',  // 177 medium shade
    '#',  // 178 dark shade
    '|',  // 179 box light vertical
    '+',  // 180 box light vertical and left
    '+',  // 181 box vertical single and left double
    '+',  // 182 box vertical double and left single
    '+',  // 183 box down double and left single
    '+',  // 184 box down single and left double
    '+',  // 185 box double vertical and left
    '|',  // 186 box double vertical
    '+',  // 187 box double down and left
    '+',  // 188 box double up and left
    '+',  // 189 box up double and left single
    '+',  // 190 box up single and left double
    '+',  // 191 box light down and left
    '+',  // 192 box light up and right
    '+',  // 193 box light up and horizontal
    '+',  // 194 box light down and horizontal
    '+',  // 195 box light vertical and right
    '-',  // 196 box light horizontal
    '+',  // 197 box light vertical and horizontal
    '+',  // 198 box vertical single and right double
    '+',  // 199 box vertical double and right single
    '+',  // 200 box double up and right
    '+',  // 201 box double down and right
    '+',  // 202 box double up and horizontal
    '+',  // 203 box double down and horizontal
    '+',  // 204 box double vertical and right
    '=',  // 205 box double horizontal
    '+',  // 206 box double vertical and horizontal
    '+',  // 207 box up single and horizontal double
    '+',  // 208 box up double and horizontal single
    '+',  // 209 box down single and horizontal double
    '+',  // 210 box down double and horizontal single
    '[',  // 211 close symbol, left half
    '+',  // 212 box up single and right double
    '+',  // 213 box down single and right double
    '+',  // 214 box down double and right single
    '+',  // 215 box vertical double and horizontal single
    '+',  // 216 box vertical single and horizontal double
    '+',  // 217 box light up and left
    '+',  // 218 box light down and right
    '#',  // 219 full block
    '#',  // 220 lower half block
    '#',  // 221 left half block
    '#',  // 222 right half block
    '#',  // 223 upper half block
    'a',  // 224 alpha
    's',  // 225 sharp s
    ' ',  // 226 empty
    'n',  // 227 pi
    'E',  // 228 capital sigma
    ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
    ' ',  // 229-245 empty
    '/',  // 246 division sign
    '~',  // 247 almost equal
    'o',  // 248 degree sign
    '*',  // 249 bullet
    '.',  // 250 middle dot
    'v',  // 251 square root
    'n',  // 252 superscript n
    '2',  // 253 superscript two
    '#',  // 254 small filled square
    ' ',  // 255 empty
};
static_assert(std::size(kAsciiStandIns) == 256);

}  // namespace

std::string_view StandIn(std::uint8_t code) { return kStandIns[code]; }

std::string_view AsciiStandIn(std::uint8_t code) { return {&kAsciiStandIns[code], 1}; }

}  // namespace magazin
