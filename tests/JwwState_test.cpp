// The reader's defaults: a process as it starts and one after ResetJwwData hold the
// same state, field by field, whatever the state held before the reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "JwwGaibu/JwwGaibu.h"
#include "JwwStateText.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace fs = std::filesystem;
using namespace JwwGaibu;

namespace {

// The state of a fresh process: JwwFreshState, started anew, writes it to a file.
std::string FreshProcessState(const fs::path& out) {
  const fs::path exe = VT_FRESH_STATE_EXE;
#ifdef _WIN32
  std::wstring command = L"\"" + exe.wstring() + L"\" \"" + out.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return "not started";
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (code != 0) return "exit " + std::to_string(code);
#else
  const std::string exeText = exe.string(), outText = out.string();
  std::vector<char*> argv = {const_cast<char*>(exeText.c_str()), const_cast<char*>(outText.c_str()),
                             nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, exeText.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
    return "not started";
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return "status " + std::to_string(status);
  }
#endif
  return TestFiles::ReadBytes(out);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every variable of the state away from its default, and the lists not empty.
void LeaveDefaults() {
  ParseJwwLine("1 2 3 4");
  ParseJwwLine("ci 0 0 5");
  AddOutLine("lg1");
  JwwFileName = "plan";
  HkValue = 2.5;
  for (double& v : HsScales) v = 7.0;
  HzsValues = {1.0, 2.0};
  BzFlag = true;
  HnValues = {1.0, 2.0, 3.0, 4.0};
  for (TJwwTextType& t : TextTypes) t = {9.0, 8.0, 7.0, 6};
  CurTextType = 7;
  CustomTextType = {5.0, 4.0, 3.0, 9};
  FirstTextType = 8;
  FirstCustomTextType = {6.0, 5.0, 4.0, 8};
  CurTextColor = 3;
  CurFont = "<font>";
  FirstFont = "<first>";
  for (std::string& s : LgNames) s = "group";
  for (std::string& s : LyNames) s = "a layer name longer than a short string";
  for (std::int32_t& v : LgValues) v = 5;
  for (std::int32_t& v : LyValues) v = 6;
  CurAttr = {11, 12, 13, 14, 15, 16};
  ExtColor = 9;
  PenNo = 4;
  ZFlags = 31;
  FirstLg = 2;
  FirstLy = 3;
  FirstLc = 7;
  FirstLt = 8;
  FirstLw = 9;
  NeedLg = NeedLy = NeedLc = NeedLt = NeedLw = NeedCn = false;
  PlMode = true;
  PlCount = 3;
  MsgMode = true;
  HeldLine = {{21, 22, 23, 24, 25, 26, 27}, 28, 5.0, 6.0, 7.0, 8.0};
  for (TJwwHpPoint& p : HpPoints) p = {true, 1.5, 2.5, 3};
  HpCount = 5;
}

// The names the installed header declares as the reader's state.
std::set<std::string> DeclaredStateNames() {
  std::ifstream in(fs::path(VT_FIXTURE_DIR) / ".." / ".." / "JwwGaibu" / "JwwGaibu.h");
  std::set<std::string> names;
  bool inState = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("// ---- Reader state", 0) == 0) inState = true;
    if (line.rfind("// ---- Element lists", 0) == 0) break;
    if (!inState || line.rfind("extern ", 0) != 0 || line.rfind("extern const ", 0) == 0) continue;
    // "extern TYPE A, B;": the last word before each comma and the semicolon, once
    // the template arguments are gone.
    std::string decl = line.substr(0, line.find(';'));
    for (std::size_t open; (open = decl.find('<')) != std::string::npos;) {
      decl.erase(open, decl.find('>', open) - open + 1);
    }
    std::istringstream parts(decl);
    for (std::string part; std::getline(parts, part, ',');) {
      names.insert(part.substr(part.find_last_of(' ') + 1));
    }
  }
  return names;
}

TEST(JwwState, AFreshProcessAndAResetOneHoldTheSameState) {
  TestFiles::TTempDir temp;
  const std::vector<std::string> fresh = Lines(FreshProcessState(temp.Path() / "fresh.txt"));
  LeaveDefaults();
  const std::vector<std::string> changed = Lines(JwwStateText::StateText());
  ResetJwwData();
  const std::vector<std::string> reset = Lines(JwwStateText::StateText());
  ASSERT_EQ(fresh.size(), reset.size()) << (fresh.empty() ? "" : fresh[0]);
  ASSERT_EQ(changed.size(), reset.size());
  for (std::size_t i = 0; i < fresh.size(); ++i) {
    EXPECT_EQ(reset[i], fresh[i]);
    EXPECT_NE(changed[i], fresh[i]) << "the test leaves this field at its default";
  }
  FreeJwwData();
}

// Each variable the header declares as the reader's state is in the text compared.
TEST(JwwState, TheComparedTextHoldsEveryStateVariable) {
  const std::set<std::string> names = DeclaredStateNames();
  ASSERT_GE(names.size(), 30u);
  std::set<std::string> compared;
  for (const std::string& line : Lines(JwwStateText::StateText())) {
    compared.insert(line.substr(0, line.find_first_of(".[=")));
  }
  for (const std::string& name : names) EXPECT_EQ(compared.count(name), 1u) << name;
}

}  // namespace
