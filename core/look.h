// What the program's screens look like, as far as anyone outside the program needs to know:
// where things stand and which colours mean what. Hosts take these facts from here, never as
// numbers of their own.
#pragma once

namespace magazin::look {

// Row 1: the close symbol in columns 1 and 2, a blank, the issue title from column 4.
inline constexpr int CloseSymbolRow = 1;
inline constexpr int CloseSymbolFirstColumn = 1;
inline constexpr int CloseSymbolLastColumn = 2;
inline constexpr int TitleRow = 1;
inline constexpr int TitleColumn = 4;

// In the menu's list: the selected entry's background, and the foreground of an entry whose
// article is missing. Where colours cannot be shown, these are what must still be told apart.
inline constexpr int SelectedBackground = 3;
inline constexpr int MissingForeground = 12;

// Where the mouse pointer stands once the program has set the driver up: row 3, column 1.
inline constexpr int PointerStartRow = 3;
inline constexpr int PointerStartColumn = 1;

}  // namespace magazin::look
