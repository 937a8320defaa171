// jwwcheck's findings: rows of bad lines, each with the message it must give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "JwwCheck.h"

namespace {

using JwwCheck::CheckJwwBytes;

// Joins each finding's line number and message into one string, in the order the checker returns
// them, so a single vector comparison covers the count, order, line and wording. The last row,
// "lg0", "bad", "lw1", must give just "2: no command or element form takes it".
std::vector<std::string> Messages(const std::string& bytes) {
  std::vector<std::string> out;
  for (const auto& f : CheckJwwBytes(bytes))
    out.push_back(std::to_string(f.Line) + ": " + f.Message);
  return out;
}

// The rows pin a distinction: a line that fits no form by its token count gets one finding for the
// whole line, while a line that fits gets findings on its values. "ci 1 2" is refused outright,
// but "ch 1 2 3" has the four tokens of a bare segment, so "ch" itself becomes value 1 and is
// reported as not a number.
TEST(JwwCheckTest, EachBadLineGivesItsMessage) {
  // Positions in the messages count from 1. The prefix ch 0 0 1 0 " is 12 bytes, so 250 letters
  // after it make 262, and the byte following the first letter of a text is byte 14. A keyword is
  // not counted as a value: in "ci 0 0 INF" the bad one is value 3.
  const struct {
    // A \x escape takes in every hex digit that follows, so a row whose next character is one must
    // split its literal, as the "\x81" "file=x" row does.
    std::string Bytes;
    std::vector<std::string> Messages;
  } cases[] = {
      // Clean answers.
      {"hq\r\n", {}},
      {"lg0\r\nlyA\r\nlc10 120\r\nlt2\r\nlw30\r\n0 0 100 50.5\r\nci 1 2 3\r\n", {}},
      {"ch 0 0 1 0 \"\x93\xfa\x96\x7b AB\r\ncn0 2 2 0 1\r\ncc3\r\nBL 0 0 door\r\n", {}},
      // Lines.
      {"0 0 1 1\n", {"1: ends with LF alone, not CR LF"}},
      {"0 0 1 1", {"1: ends without CR LF"}},
      {"0 0\r1 1\r\n",
       {"1: holds a CR without LF, which the reader drops",
        "1: no command or element form takes it"}},
      {"\x1A\r\n0 0 1 1\r\n", {"1: a Ctrl-Z ends the file here: the lines after it are not read"}},
      {"\r\n", {"1: an empty line"}},
      {"ch 0 0 1 0 \"" + std::string(250, 'a') + "\r\n",
       {"1: 262 bytes: the host reads at most 255"}},
      {"ch 0 0 1 0 \"say \"\"\r\n",
       {"1: ends with a double quote: an empty text, and a writer joins the next line to it"}},
      // Bytes.
      {"ch 0 0 1 0 \"a\x80z\r\n", {"1: byte 14 (0x80) is not code page 932"}},
      {"ch 0 0 1 0 \"a\x01z\r\n", {"1: byte 14 is a control byte, which the reader drops"}},
      {"ch 0 0 1 0 \"a\xff\r\n", {"1: byte 14 (0xFF) is not code page 932"}},
      // Lines nothing takes.
      {"hello world\r\n", {"1: no command or element form takes it"}},
      {"ci 1 2\r\n", {"1: no command or element form takes it"}},
      {"0 0 1 1 \r\n", {"1: no command or element form takes it"}},
      {"sl 0 0 1 1 2\r\n", {"1: no command or element form takes it"}},
      // "file=" inside a token counts only where a character starts, as in the reader.
      {"\x81"
       "file=x\r\n",
       {"1: no command or element form takes it"}},
      // Values.
      {"0 0 1,5 1\r\n", {"1: value 3 \"1,5\" is not a number: reads as 0"}},
      {"ci 0 0 INF\r\n", {"1: value 3 \"INF\" is not a number: reads as 0"}},
      {"ch 1 2 3\r\n", {"1: value 1 \"ch\" is not a number: reads as 0"}},
      {"ci 0 0 1e400\r\n", {"1: value 3 \"1e400\" is beyond the double range: reads as 0"}},
      {"ci 0 0 1e-400\r\n", {"1: value 3 \"1e-400\" is beyond the double range: reads as 0"}},
      {"0 0 1.234567890123456 1\r\n",
       {"1: value 3 \"1.234567890123456\" has 16 significant digits: the host keeps 15"}},
      {"0 0 1000000000000000 1\r\n", {}},  // one significant digit
      {"5. .5 -1.5E-7 +3e+2\r\n", {}},
      {"pt 0 0 0 1 $ff\r\npt 0 0 0 1 0x1F\r\npt 0 0 0 1 -2147483648\r\n", {}},
      {"0 0 . 1\r\n", {"1: value 3 \".\" is not a number: reads as 0"}},
      {"0 0 1e 1\r\n", {"1: value 3 \"1e\" is not a number: reads as 0"}},
      {"0 0 E5 1\r\n", {"1: value 3 \"E5\" is not a number: reads as 0"}},
      {"pt 0 0 0 1 $\r\n", {"1: value 5 \"$\" is not an integer: reads as 0"}},
      {"pt 0 0 0 1 $100000000\r\n", {"1: value 5 \"$100000000\" is not an integer: reads as 0"}},
      {"pt 0 0 0 1 2.5\r\n", {"1: value 5 \"2.5\" is not an integer: reads as 0"}},
      {"sc 1 2 3 4 5 6 7 2147483648\r\n",
       {"1: value 8 \"2147483648\" is not an integer: reads as 0"}},
      {"lcX\r\n", {"1: the argument of \"lc\" \"X\" is not an integer: reads as 0"}},
      {"lgG\r\n", {"1: the argument of \"lg\" \"G\" is not one hexadecimal digit: reads as 0"}},
      {"lg12\r\n", {"1: the argument of \"lg\" \"12\" is not one hexadecimal digit: reads as 0"}},
      {"cc9\r\n", {"1: the argument of \"cc\" \"9\" is not a digit 0 to 8: reads as 0"}},
      {"lc10 x\r\n", {"1: value 1 \"x\" is not an integer: reads as 0"}},
      // Values no form reads.
      {"ci 0 0 5 6 7\r\n", {"1: no command or element form takes it"}},
      {"ci 0 0 5 6 7 8 9 10\r\n", {"1: 8 values, of which \"ci\" reads 7"}},
      {"lc5 7\r\n", {"1: 1 values, of which \"lc\" reads 0"}},
      {"lt2 3\r\n", {"1: 1 values, of which \"lt\" reads 0"}},
      {"BL 0 0 a b\r\n", {"1: 4 values, of which \"BL\" reads 3"}},
      // Findings are by line.
      {"lg0\r\nbad\r\nlw1\r\n", {"2: no command or element form takes it"}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing row; the rows
  // have no names, so the input is printed to identify them.
  for (const auto& c : cases) EXPECT_EQ(Messages(c.Bytes), c.Messages) << c.Bytes;
}

}  // namespace
