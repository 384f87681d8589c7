// Centred lines, rule lines and case folding.
#include <gtest/gtest.h>

#include "platform/io.hpp"
#include "platform/units.hpp"
#include "support/stops.hpp"
#include "toolbox/text/console.hpp"

namespace {

using namespace toolbox_abc;

// Captures what one printcentered call writes, so each case sees only its own line.
std::string centred(int width, std::string_view s) {
  platform::ConsoleCapture capture;
  printcentered(width, s);
  return capture.text();
}

TEST(PrintCentered, Widths) {
  struct Case {
    int width;
    std::string_view text;
    std::string line;
  };
  for (const Case& c : {
           // The blanks before the text are (width - length) / 2, rounded down: 99 and 11
           // characters give 44, 99 and 16 give 41, 10 and 4 give 3, and 5 with the empty text
           // gives 2.
           Case{99, "Hessianpick", std::string(44, ' ') + "Hessianpick\n"},
           Case{99, "Release 20190407", std::string(41, ' ') + "Release 20190407\n"},
           Case{10, "123456789", "123456789\n"},                       // one column to spare: no blank
           Case{10, "ab  ", "   ab  \n"},                              // trailing blanks are part of the text
           Case{4, "longer than the line", "longer than the line\n"},  // never cut
           Case{5, "", "  \n"},
       })
    EXPECT_EQ(centred(c.width, c.text), c.line) << c.text;
}

TEST(PrintCentered, ContinuesAnOpenLine) {
  platform::ConsoleCapture capture;
  // The ">>" is left without a line end, so the centred text follows it on the same line.
  platform::write_fmt_noadvance(6, "(a)", ">>");
  printcenteredf(6, 6, "ab");
  EXPECT_EQ(capture.text(), ">>  ab\n");
}

TEST(PrintNc, RulesOf255PerLine) {
  struct Case {
    int n;
    std::string lines;
  };
  // Lines hold at most 255 characters: 256 gives 255 and then 1, and 600 gives 255, 255 and 90.
  // Zero or a negative count writes only the line end.
  for (const Case& c :
       {Case{99, std::string(99, '=') + "\n"}, Case{255, std::string(255, '=') + "\n"},
        Case{256, std::string(255, '=') + "\n=\n"},
        Case{600, std::string(255, '=') + "\n" + std::string(255, '=') + "\n" + std::string(90, '=') + "\n"},
        Case{0, "\n"}, Case{-3, "\n"}}) {
    platform::ConsoleCapture capture;
    printnc(c.n, "=*");  // only the first character counts
    EXPECT_EQ(capture.text(), c.lines) << c.n;
  }
}

// An empty character argument stops with status 2 and names 'c'.
TEST(PrintNc, EmptyCharacterStops) { EXPECT_STOP(printncf(6, 3, ""), 2, "'c'"); }

TEST(Upcase, OnlyLettersAToZ) {
  EXPECT_EQ(upcase("direct_9 Ab z"), "DIRECT_9 AB Z");
  EXPECT_EQ(upcase("\xc3\xa9t\xc3\xa9"), "\xc3\xa9T\xc3\xa9");  // "été": the accented bytes stay
  EXPECT_EQ(upcase(""), "");
  // '`' and '{' sit just outside 'a' to 'z', and '@' and '[' just outside 'A' to 'Z', so none of
  // them may change.
  EXPECT_EQ(upcase("`{@["), "`{@[");  // the neighbours of the letter ranges
}

}  // namespace
