// The find box's drop-down with 100,000 history entries: typing two characters refines
// the entries twice (a one-character prefix, then a two-character substring) and fills
// the open list each time. Next to it, in the same run, the same comparisons in a
// bare loop: each entry upper-cased by the system and tested, the matches collected.
// Goal: the box within twice the bare loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "QdUnits/controls/QdHistoryEdit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"
#include "bench/BenchTiming.h"

namespace {

constexpr int kEntries = 100000;
constexpr int kRounds = 21;

double Seconds(TBenchClock::time_point start) {
  return std::chrono::duration<double>(TBenchClock::now() - start).count();
}

void Upper(String& s) {
  if (!s.empty()) CharUpperBuffW(reinterpret_cast<wchar_t*>(s.data()), static_cast<DWORD>(s.size()));
}

// The comparisons of one refinement, without the box; the matches are copied into the
// strings result already has.
size_t BareRefine(const std::vector<String>& entries, const String& typedText, std::vector<String>& result) {
  size_t count = 0;
  String typed = typedText;
  Upper(typed);
  String entry;
  for (const String& s : entries) {
    bool match;
    if (typed.size() == 1) {
      if (s.empty()) continue;
      entry.assign(1, s[0]);
      Upper(entry);
      match = entry[0] == typed[0];
    } else {
      entry = s;
      Upper(entry);
      match = entry.find(typed) != String::npos;
    }
    if (!match) continue;
    if (count < result.size())
      result[count] = s;
    else
      result.push_back(s);
    ++count;
  }
  result.resize(count);
  return count;
}

}  // namespace

int main() {
  Application().OnException = [](std::exception_ptr error) {
    std::printf("error: %s\n", ToUtf8(TApplication::ExceptionMessage(error)).c_str());
  };
  TForm* form = Application().CreateForm<TForm>();
  form->SetBounds(50, 50, 400, 300);
  form->Show();
  auto* edit = CreateComponent<TQdHistoryEdit>(form);
  edit->SetBounds(10, 10, 200, 23);
  edit->SetParent(form);
  edit->SetAutoComplete(true);
  edit->SetCaseSensitive(true);
  for (int i = 0; i < kEntries; ++i)
    edit->OrgStrList().Add((i % 2 ? u"Entry " : u"item ") + IntToStr(i) + u" of the history");
  edit->SetFocus();
  Application().ProcessMessages();
  const std::vector<String>& entries = edit->OrgStrList().Items();
  std::printf("%d entries\n", edit->OrgStrList().Count());

  std::vector<double> box, bare;
  std::vector<String> result;
  size_t checksum = 0;
  for (int round = 0; round < kRounds; ++round) {
    // A text set by the program refines nothing: the list stays open, as it does while
    // the user types on (opening a window is the system's work, not the box's).
    edit->SetText(u"");
    Application().ProcessMessages();
    TBenchClock::time_point start = TBenchClock::now();
    checksum -= BareRefine(entries, u"e", result);
    checksum -= BareRefine(entries, u"en", result);
    bare.push_back(Seconds(start));

    start = TBenchClock::now();
    SendMessageW(edit->Handle(), WM_CHAR, u'e', 1);
    checksum += edit->HistoryListBox().Count();
    SendMessageW(edit->Handle(), WM_CHAR, u'n', 1);
    checksum += edit->HistoryListBox().Count();
    UpdateWindow(edit->HistoryListBox().Handle());
    box.push_back(Seconds(start));
  }
  if (checksum != 0) std::printf("the box and the bare loop disagree (%zu)\n", checksum);
  const double boxTime = Median(box), bareTime = Median(bare);
  std::printf("median of %d rounds: box %.2f ms, bare loop %.2f ms\n", kRounds, boxTime * 1e3, bareTime * 1e3);
  std::printf("refine and fill / bare comparisons %.2f (goal <= 2)\n", boxTime / bareTime);
  return 0;
}
