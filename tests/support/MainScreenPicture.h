/*
 * Holds the expected main screen as data in two layers, characters and colours, each with 25 rows
 * of the same screen, plus the legend that turns a colour letter into an attribute byte. The high
 * half of that byte is the background and the low half the foreground: 15 on 4 is 4 * 16 + 15, or
 * 0x4F. The layers must be edited together: a wider frame or a moved highlight changes both the
 * text or help line and the letters of the rows it touches.
 */
#pragma once
#include <map>
#include <string>
#include <vector>

namespace morfeta::testing {

// The main screen of the archive PROVA, its first entry highlighted, as a
// picture for expectPicture (support/ScreenPicture.h).
inline const std::vector<std::string> kMainScreen = {
    "",
    "",
    "                                  PROVA",
    "",
    "                                           by Ortavi",
    "",
    "",
    "",
    "                           ╔═════════════════════════╗",
    "                           ║       Inserimento       ║",
    "                           ║         Ricerca         ║",
    "                           ║         Visione         ║",
    "                           ║      Aggiornamento      ║",
    "                           ║        Tabulati         ║",
    "                           ║          Nuovo          ║",
    "                           ║          Help           ║",
    "                           ║     Fine Programma      ║",
    "                           ╚═════════════════════════╝",
    "                             ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
    "",
    "",
    "                     Immette i nuovi records nell'archivio",
    "",
    "",
    "",
};

// g grey screen (15 on 7), f frame (15 on 4), e entry (7 on 4),
// h highlight and help line (0 on 7), s shadow (7 on 0).
inline const std::map<char, int> kMainScreenLegend = {
    {'g', 0x7F}, {'f', 0x4F}, {'e', 0x47}, {'h', 0x70}, {'s', 0x07}};

// One letter per cell, row for row with kMainScreen. The frame fills columns 28 to 54 of rows 9 to
// 18, and the highlight covers only the inside of row 10, between the two frame letters. The
// shadow starts one row lower, in column 55, and ends in row 19, where the half blocks show black
// above and grey below, so that it looks half a row high. Row 22, the help line, has its colour
// across the full width and not just under its text.
inline const std::vector<std::string> kMainScreenColours = {
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfffffffffffffffffffffffffffgggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfhhhhhhhhhhhhhhhhhhhhhhhhhfsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfeeeeeeeeeeeeeeeeeeeeeeeeefsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggfffffffffffffffffffffffffffsggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggssssssssssssssssssssssssssggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "hhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhhh",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg",
};

}  // namespace morfeta::testing
