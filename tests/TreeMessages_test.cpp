// The messages as the program shows them, against the user's guide and the README:
// each lists every message's first two paragraphs (cause, what to do) in one table and
// every last paragraph (what the host reads) in another, so that the texts and the
// guide cannot drift apart. A paragraph break is written "<br>" in a table's cell.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Unit1/Unit1.h"

namespace {

using TTable = std::vector<std::string>;  // the first cell of each row, header left out

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The tables of the section under `heading`, up to the next heading of its level.
std::vector<TTable> SectionTables(const std::string& doc, const std::string& heading) {
  std::vector<TTable> tables;
  const std::size_t at = doc.find("\n" + heading + "\n");
  if (at == std::string::npos) return tables;
  const std::string level = heading.substr(0, heading.find(' ') + 1);
  std::istringstream lines(doc.substr(at + heading.size() + 2));
  std::string line;
  bool inTable = false;
  while (std::getline(lines, line)) {
    if (line.rfind(level, 0) == 0) break;
    if (line.rfind("|---", 0) == 0) continue;
    if (line.rfind("| ", 0) != 0) {
      inTable = false;
      continue;
    }
    if (!inTable) {  // the header row
      tables.emplace_back();
      inTable = true;
      continue;
    }
    std::string cell = line.substr(2, line.find(" |", 2) - 2);
    for (std::size_t br; (br = cell.find("<br>")) != std::string::npos;)
      cell.replace(br, 4, "\n\n");
    tables.back().push_back(cell);
  }
  return tables;
}

// Prints the row a missing text needs, as it would stand in the table.
std::string AsCell(std::string text) {
  for (std::size_t nl; (nl = text.find("\n\n")) != std::string::npos;) text.replace(nl, 2, "<br>");
  return "| " + text + " |";
}

void ExpectTable(const TTable& table, const std::vector<std::string>& shown, const char* what) {
  const std::set<std::string> listed(table.begin(), table.end());
  const std::set<std::string> texts(shown.begin(), shown.end());
  EXPECT_EQ(listed.size(), table.size()) << what << ": a row stands twice";
  for (const std::string& text : texts) {
    EXPECT_TRUE(listed.count(text)) << what << " lacks the row\n" << AsCell(text);
  }
  for (const std::string& row : listed) {
    EXPECT_TRUE(texts.count(row)) << what << " has a row the program never shows\n" << AsCell(row);
  }
}

TEST(TreeMessages, TheGuideAndTheReadmeListEveryMessageAsShown) {
  std::vector<std::string> bodies, hosts;
  for (const Unit1::TEnding* e : Unit1::MessageEndings()) {
    bodies.push_back(std::string(e->Cause) + "\n\n" + e->Remedy);
  }
  for (int h = 0; h < static_cast<int>(Unit1::THostGets::AsLeft); ++h) {
    hosts.emplace_back(Unit1::HostText(static_cast<Unit1::THostGets>(h)));
  }
  const std::string root = std::string(VT_FIXTURE_DIR) + "/../../";
  const struct {
    const char* File;
    const char* Heading;
  } docs[] = {{"docs/README.ja.md", "### メッセージと対処"}, {"README.md", "### The messages"}};
  for (const auto& doc : docs) {
    SCOPED_TRACE(doc.File);
    const std::vector<TTable> tables = SectionTables(ReadText(root + doc.File), doc.Heading);
    ASSERT_GE(tables.size(), 2u) << doc.Heading << ": two tables expected";
    ExpectTable(tables[0], bodies, "the table of the messages");
    ExpectTable(tables[1], hosts, "the table of the last paragraphs");
  }
}

// Each message ends with what the host reads, and a question says what Cancel does.
TEST(TreeMessages, EveryMessageSaysCauseRemedyAndWhatTheHostGets) {
  for (const Unit1::TEnding* e : Unit1::MessageEndings()) {
    SCOPED_TRACE(e->Cause);
    EXPECT_NE(std::string_view(e->Remedy).find("てください"), std::string_view::npos);
    EXPECT_NE(Unit1::ExitCodeOf(e->End), 0);
    if (e->Next == Unit1::TNext::AsksRetry) {
      EXPECT_NE(std::string_view(e->Remedy).find("［キャンセル］を押すと"), std::string_view::npos);
    }
    const Unit1::TMessageText m = Unit1::ComposeMessage(*e, Unit1::THostGets::Own);
    EXPECT_EQ(m.View(), std::string(e->Cause) + "\n\n" + e->Remedy + "\n\n" +
                            Unit1::HostText(Unit1::THostGets::Own));
  }
}

}  // namespace
