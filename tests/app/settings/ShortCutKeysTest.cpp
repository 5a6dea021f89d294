/*
 * Tests how shortcut keys move between a list of actions and the "ShortCut" section of an ini
 * file, where each value is the key's number, a comma, and modifiers each followed by "+".
 * SetDefaultShortCutKeys sets only the defaults, ReadShortCutKeys and WriteShortCutKeys work on an
 * in-memory file, and LoadShortCutKeys and SaveShortCutKeys work on disk. The held-file tests use
 * the helpers from IniTestFiles.h to hold the file, count retry waits without real delay, and
 * record message boxes.
 */
#include <gtest/gtest.h>

#include "app/common/KPLib.h"
#include "app/settings/IniStore.h"
#include "app/settings/ShortCutKeys.h"
#include "tests/app/settings/IniTestFiles.h"

namespace {

// A few of the main window's actions, in list order, with one that is never stored.
struct TTestActions {
  // Must come first: members are initialised in order, and each action below is added through
  // List.
  TActionList List;
  TAction& Open = Add(u"ActFileOpenFile", 0);
  // Tag -1 marks the action whose key is never read.
  TAction& Zoom = Add(u"ActImageZoom", -1);
  TAction& QuitAll = Add(u"ActFileQuitAll", 3);
  TAction& Help = Add(u"ActHelpShowHelp", 7);

  TAction& Add(const char16_t* name, int tag) {
    TAction& a = List.Add(name);
    a.SetTag(tag);
    return a;
  }
};

// Builds an in-memory ini with each pair as a key and value under ShortCut.
TIniFile FileOf(std::initializer_list<std::pair<const char16_t*, const char16_t*>> keys) {
  TIniFile ini;
  for (const auto& [k, v] : keys) ini.WriteString(u"ShortCut", k, v);
  return ini;
}

}  // namespace

TEST(ShortCutKeys, DefaultsGiveOnlyQuitAllAndHelp) {
  TTestActions a;
  a.Open.SetShortCut(scCtrl | 'O');
  SetDefaultShortCutKeys(a.List);
  EXPECT_EQ(a.QuitAll.ShortCut(), scCtrl | 'Q');
  EXPECT_EQ(a.Help.ShortCut(), vkF1);
  // Actions without a default keep the key they had.
  EXPECT_EQ(a.Open.ShortCut(), scCtrl | 'O');
  EXPECT_EQ(a.Zoom.ShortCut(), scNone);
}

TEST(ShortCutKeys, EntriesSetTheActionsTheyName) {
  TTestActions a;
  SetDefaultShortCutKeys(a.List);
  a.Open.SetShortCut(scCtrl | 'O');
  a.Zoom.SetShortCut(scCtrl | 'Z');
  // 81 is 'Q'; the file lists Shift before Ctrl, and the Help entry has no number before its
  // comma.
  ReadShortCutKeys(FileOf({{u"ActFileQuitAll", u"81,Shift+Ctrl+"},
                           {u"ActFileOpenFile", u"300,Ctrl+"},
                           {u"ActImageZoom", u"90,"},
                           {u"actHelpShowHelp", u"F1,"}}),
                   a.List);
  EXPECT_EQ(a.QuitAll.ShortCut(), scCtrl | scShift | 'Q');
  EXPECT_EQ(a.Open.ShortCut(), scNone);           // key out of range
  EXPECT_EQ(a.Zoom.ShortCut(), scCtrl | 'Z');     // Tag -1: never read
  EXPECT_EQ(a.Help.ShortCut(), vkF1);             // no number: kept

  // "0," clears QuitAll's key; "81" without a comma gives Open the bare key.
  ReadShortCutKeys(FileOf({{u"ActFileQuitAll", u"0,"}, {u"ActFileOpenFile", u"81"}}), a.List);
  EXPECT_EQ(a.QuitAll.ShortCut(), scNone);
  EXPECT_EQ(a.Open.ShortCut(), 'Q');  // no comma: the key without modifiers
}

TEST(ShortCutKeys, WritingKeepsOtherKeysAndListOrder) {
  TTestActions a;
  a.QuitAll.SetShortCut(scCtrl | scShift | 'Q');
  a.Zoom.SetShortCut(scCtrl | 'Z');
  // Existing entries, one naming no action in the list.
  TIniFile ini = FileOf({{u"ActImageZoom", u"1,"}, {u"NoSuchAction", u"5,Alt+"}, {u"ActHelpShowHelp", u"112,"}});
  WriteShortCutKeys(ini, a.List);
  // Existing keys keep their places and the unknown one stays; missing actions are appended in
  // list order, skipping Zoom's Tag -1.
  EXPECT_EQ(ini.Keys(u"ShortCut"), (std::vector<String>{u"ActImageZoom", u"NoSuchAction", u"ActHelpShowHelp",
                                                        u"ActFileOpenFile", u"ActFileQuitAll"}));
  EXPECT_EQ(ini.ReadString(u"ShortCut", u"ActFileOpenFile", u""), u"0,");
  // Modifiers are written Ctrl first, then Shift.
  EXPECT_EQ(ini.ReadString(u"ShortCut", u"ActFileQuitAll", u""), u"81,Ctrl+Shift+");
  // Help has no key, since no defaults were set, so its 112 becomes "0,".
  EXPECT_EQ(ini.ReadString(u"ShortCut", u"ActHelpShowHelp", u""), u"0,");
  // Zoom is never written, so its entry keeps "1," despite Ctrl+Z.
  EXPECT_EQ(ini.ReadString(u"ShortCut", u"ActImageZoom", u""), u"1,");
  EXPECT_EQ(ini.ReadString(u"ShortCut", u"NoSuchAction", u""), u"5,Alt+");
}

TEST(ShortCutKeys, FileRoundTrip) {
  TTestFolder dir;
  String path = dir.File(u"Key.ini");
  TTestActions first;
  LoadShortCutKeys(first.List, path);  // no file: the defaults
  EXPECT_EQ(first.QuitAll.ShortCut(), scCtrl | 'Q');
  EXPECT_EQ(first.Help.ShortCut(), vkF1);
  first.Help.SetShortCut(scNone);
  first.Open.SetShortCut(scAlt | vkF1);
  ASSERT_TRUE(SaveShortCutKeys(first.List, path));
  // Kept to compare with a second save.
  std::vector<uint8_t> saved = FileBytes(path);

  TTestActions second;
  // An existing file applies no defaults, so Help stays without a key.
  LoadShortCutKeys(second.List, path);  // a file: no defaults
  EXPECT_EQ(second.Help.ShortCut(), scNone);
  EXPECT_EQ(second.Open.ShortCut(), scAlt | vkF1);
  EXPECT_EQ(second.QuitAll.ShortCut(), scCtrl | 'Q');
  ASSERT_TRUE(SaveShortCutKeys(second.List, path));
  // Loading and saving the same keys reproduces the same bytes.
  EXPECT_EQ(FileBytes(path), saved);
}

// The key file held over the start: this session gets the two defaults, and no save of
// this run writes the file, so the user's keys are still there for the next start; each
// save left out says so.
TEST(ShortCutKeys, AFileThatCannotBeReadGivesTheDefaultsAndIsKept) {
  TTestFolder dir;
  const String path = dir.File(u"Key.ini");
  const std::vector<uint8_t> before = FileOf({{u"ActFileOpenFile", u"122,"}, {u"ActFileQuitAll", u"0,"}}).ToBytes();
  PutFile(path, before);
  TRetryCounter counter;
  TBoxRecorder recorder;
  TTestActions a;
  {
    // Held only for the load; released at the end of the block.
    TFileHolder holder(path);
    ASSERT_TRUE(holder.Held());
    LoadShortCutKeys(a.List, path);
  }
  EXPECT_EQ(a.QuitAll.ShortCut(), scCtrl | 'Q');
  EXPECT_EQ(a.Help.ShortCut(), vkF1);
  // The file was not read, so Open does not get the stored 122.
  EXPECT_EQ(a.Open.ShortCut(), scNone);

  // Refused even after the holder lets go, because the file was never read; the file stays as it
  // was and one error box names the path and the sharing violation.
  EXPECT_FALSE(SaveShortCutKeys(a.List, path));
  EXPECT_EQ(FileBytes(path), before);
  ASSERT_EQ(recorder.Boxes.size(), 1u);
  EXPECT_EQ(recorder.Boxes[0].Type, mtError);
  EXPECT_NE(recorder.Boxes[0].Text.find(path), String::npos) << ToUtf8(recorder.Boxes[0].Text);
  EXPECT_NE(recorder.Boxes[0].Text.find(SysErrorMessage(ERROR_SHARING_VIOLATION)), String::npos)
      << ToUtf8(recorder.Boxes[0].Text);
}

// A save that fails says so, naming the file and the reason.
TEST(ShortCutKeys, AFailedSaveIsShownWithTheFileAndTheReason) {
  TTestFolder dir;
  const String path = dir.File(u"Key.ini");
  const std::vector<uint8_t> before = FileOf({{u"ActFileOpenFile", u"122,"}}).ToBytes();
  PutFile(path, before);
  TTestActions a;
  TBoxRecorder recorder;
  {
    // The counter and holder live only for the failing save.
    TRetryCounter counter;
    TFileHolder holder(path);
    ASSERT_TRUE(holder.Held());
    EXPECT_FALSE(SaveShortCutKeys(a.List, path));
  }
  EXPECT_EQ(FileBytes(path), before);
  ASSERT_EQ(recorder.Boxes.size(), 1u);
  const String& text = recorder.Boxes[0].Text;
  EXPECT_EQ(recorder.Boxes[0].Type, mtError);
  EXPECT_NE(text.find(path), String::npos) << ToUtf8(text);
  EXPECT_NE(text.find(SysErrorMessage(ERROR_SHARING_VIOLATION)), String::npos) << ToUtf8(text);

  // Saved, it says nothing.
  recorder.Boxes.clear();
  // Once the file is free the save succeeds and shows no box.
  EXPECT_TRUE(SaveShortCutKeys(a.List, path));
  EXPECT_TRUE(recorder.Boxes.empty());
}
