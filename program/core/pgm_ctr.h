// Where in the program a run-time error arose, shown in the report as its "pgm-ctr".
#pragma once

// Each place that can fail has its own number, so a report tells which it was. The numbers are
// the program's, not the run-time's: the run-time only prints what it is handed.
namespace magazin::pgm_ctr {

inline constexpr int OpenFileId = 1110;
inline constexpr int ReadFileId = 1130;
inline constexpr int OpenContentsFile = 1200;
inline constexpr int ReadIssueTitle = 1210;
inline constexpr int ReadFirstEntry = 1240;
inline constexpr int ReadEntry = 1290;
inline constexpr int OpenArticle = 2110;
inline constexpr int ReadArticle = 2130;
inline constexpr int ColouredTextAttribute = 3110;
inline constexpr int PaintAttributeValue = 3150;
inline constexpr int FrameEdge = 3210;
inline constexpr int ShelfOpenContents = 4110;
inline constexpr int ShelfReadTitle = 4130;

}  // namespace magazin::pgm_ctr
