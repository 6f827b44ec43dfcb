/*
 * Checks editing, case-insensitive lookup and sorting, the line splitting of SetText, and file
 * round trips of a string list.
 */
#include <qel/platform/strlist/strlist.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <qel/platform/streams/streams.h>

namespace QEL_platform {
namespace {

TEST(StringList, EditingAndLookup) {
  TStringList list;
  EXPECT_EQ(list.Add("beta"), 0);
  list.Add("Alpha");
  list.Insert(0, "gamma");
  EXPECT_EQ(list.Count(), 3);
  // After Insert the order is gamma, beta, Alpha, so the case-insensitive match is at 2.
  EXPECT_EQ(list.IndexOf("ALPHA"), 2);
  EXPECT_EQ(list.IndexOf("delta"), -1);
  list.Sort();
  EXPECT_EQ(list.Text(), "Alpha\r\nbeta\r\ngamma\r\n");
  list.Delete(1);
  list.Exchange(0, 1);
  // Delete(1) leaves Alpha, gamma; Exchange swaps them.
  EXPECT_EQ(list[0], "gamma");
  EXPECT_THROW(list[2], EListError);
  EXPECT_THROW(list.Insert(5, "x"), EListError);
}

TEST(StringList, TextSplitsAtEveryLineEnd) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"\n", {""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.SetText(c.text);
    EXPECT_EQ(list.Items(), c.lines) << c.text;
  }
}

TEST(StringList, FileRoundTripAndAssign) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/qel_strlist.txt";
  TStringList list;
  // Bytes above 127 and a last line with no terminator must survive the save and load.
  list.SetText("one\ntwo\n\xe9t\xe9");
  list.SaveToFile(path);
  TStringList back;
  back.LoadFromFile(path);
  EXPECT_EQ(back.Items(), list.Items());
  TStringList copy;
  copy.Assign(&back);
  EXPECT_EQ(copy.Items(), list.Items());
  std::remove(path.c_str());
  // Once the file is removed, loading must raise EFOpenError.
  EXPECT_THROW(back.LoadFromFile(path), EFOpenError);
}

}  // namespace
}  // namespace QEL_platform
