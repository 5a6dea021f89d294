// A program window for tests that need several of them: a real main window in a process
// of its own, driven over a named pipe by the test that started it.
//
//   kp_peer_host.exe PIPE DIR [NAME LOG] -- FILES...
//
// PIPE is the pipe the test made; DIR holds the window's settings file, shortcut-key
// file, language folder and button sheet; NAME and LOG, when given, make the window
// write NAME into the file LOG when a WM_CLOSE reaches it. Each request is one line of
// tab-separated words in UTF-8; each answer is its byte count in decimal, a line feed and
// the bytes. The commands run on the window's thread; "hang" blocks that thread until
// "wake" or its time (and answers once it is blocked), "piecegate" holds each piece of an
// answer until "pass" lets it go ("reached" counts the pieces come to the gate),
// "answerhold" holds the first answer before it is made, handling only messages sent to
// the window, until "wake" ("holds" counts), and "stalltaking" blocks it before it reads
// an answer it took ("stalls" counts those). "clock" gives the window's waits a clock
// that only "tick" moves. "boundedsends" makes the window send its pieces with the timing
// of Windows, each giving up when "expire" says its bound passed ("expired" counts).
// "idle" answers once the window's thread has handled what was queued for it before.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "QdUnits/controls/QdTabSet.h"
#include "app/common/KPLib.h"
#include "app/formats/CommandLine.h"
#include "app/settings/Ini.h"
#include "app/window/Main.h"
#include "app/window/QdFileList.h"
#include "app/window/Startup.h"
#include "platform/base/String.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Menus.h"

namespace {

constexpr UINT WM_HOST_COMMAND = WM_APP + 1;  // wParam: the request, lParam: its answer
constexpr UINT WM_HOST_START = WM_APP + 2;    // the loop runs and the window is shown
constexpr UINT WM_HOST_HANG = WM_APP + 3;     // wParam: milliseconds
constexpr UINT WM_HOST_RUN_LATER = WM_APP + 4;  // lParam: a heap std::vector<String>
constexpr UINT WM_HOST_IDLE = WM_APP + 5;       // lParam: an event set once it is handled

struct THost {
  String PipeName;
  String Dir;
  String Name;
  String LogFile;
  HWND Window = nullptr;  // the message-only window the commands arrive at
  HANDLE Pipe = INVALID_HANDLE_VALUE;
  HANDLE WakeEvent = nullptr;
  std::vector<String> Boxes;  // texts of the message boxes and errors, in order
  std::atomic<int> LaterDone{0};
  std::atomic<int> TakingStalls{0};  // times "stalltaking" blocked the window
  HANDLE Hanging = nullptr;          // set once "hang" blocks the window
  HANDLE PieceGate = nullptr;        // a semaphore: one count lets one piece go
  std::atomic<int> PiecesReached{0};
  std::atomic<int> AnswerHolds{0};   // answers begun since "answerhold"
  std::atomic<uint64_t> Clock{0};    // the window's clock once "clock" gave it one
  HANDLE ExpireEvent = nullptr;      // "expire": the bound of the piece being sent has passed
  std::atomic<int> SendsExpired{0};  // sends that gave up on "expire"
};

THost Host;

struct TOwnedEvent {
  HANDLE Handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  TOwnedEvent() = default;
  TOwnedEvent(const TOwnedEvent&) = delete;
  TOwnedEvent& operator=(const TOwnedEvent&) = delete;
  ~TOwnedEvent() { CloseHandle(Handle); }
};

void StartPipeThread();

std::vector<String> SplitTabs(const String& line) {
  std::vector<String> words;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find(u'\t', start);
    words.push_back(line.substr(start, tab == String::npos ? String::npos : tab - start));
    if (tab == String::npos) return words;
    start = tab + 1;
  }
}

String Num(int64_t value) { return IntToStr(value); }

String HandleText(HWND wnd) { return Num(static_cast<int64_t>(reinterpret_cast<uintptr_t>(wnd))); }

// Line breaks inside one field are written as \r and \n.
String OneLine(const String& text) {
  String out;
  for (char16_t c : text) {
    if (c == u'\r') out += u"\\r";
    else if (c == u'\n') out += u"\\n";
    else out += c;
  }
  return out;
}

String RateText(double rate) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6g", rate);
  return FromUtf8(buffer);
}

String ViewInfoText(const TQdFileItem& item) {
  const TQdViewInfo& v = item.ViewInfo;
  return Num(item.FFileType) + u"\t" + Num(v.CurrentAddress) + u"\t" + Num(v.LeftCol) + u"\t" + Num(v.TopRow) +
         u"\t" + Num(v.ColumnLineCoord.X) + u"\t" + Num(v.ColumnLineCoord.Y) + u"\t" + Num(v.LeftColumn) + u"\t" +
         Num(v.TopLine) + u"\t" + Num(v.Viewed) + u"\t" + Num(v.Angle) + u"\t" + RateText(v.ScalingRate) + u"\t" +
         Num(v.IsInverted) + u"\t" + Num(v.HorzScrollPos) + u"\t" + Num(v.VertScrollPos);
}

// First line: tab count, current tab, closed-tab history count. Then per tab: caption,
// folder, file count, current file, the kinds joined by commas, the full names joined by
// '|' (no file name holds one).
String TabsText(TMainForm& form) {
  const int count = form.TabSet201->Tabs().Count();
  String out = Num(count) + u"\t" + Num(form.TabSet201->TabIndex()) + u"\t" +
               Num(form.TabSet201->ClosedTabList().Count());
  for (int i = 0; i < count; ++i) {
    out += u"\n" + form.TabSet201->Tabs().Items(i)->Caption() + u"\t";
    TQdFileList* list = form.GetFileList(i);
    if (!list) {
      out += u"\t0\t-1\t\t";
      continue;
    }
    out += list->FSrcDir + u"\t" + Num(list->Count()) + u"\t" + Num(list->FItemIndex) + u"\t";
    String kinds, names;
    for (int j = 0; j < list->Count(); ++j) {
      if (j) {
        kinds += u",";
        names += u"|";
      }
      kinds += Num(list->Items(j)->FFileType);
      names += list->Items(j)->FFileName;
    }
    out += kinds + u"\t" + names;
  }
  return out;
}

// Opens the Window menu as the user does (its sub-items are built then) and lists every
// item: name, caption, enabled, checked, tag.
String WindowMenuText(TMainForm& form) {
  TMenuItem* menu = form.FindMenuItem(u"Window1");
  if (!menu) return u"no menu";
  menu->Click();
  String out;
  for (int i = 0; i < menu->Count(); ++i) {
    const TMenuItem& item = menu->Items(i);
    if (i) out += u"\n";
    out += item.Name() + u"\t" + item.Caption() + u"\t" + Num(item.Enabled()) + u"\t" + Num(item.Checked()) + u"\t" +
           Num(item.Tag());
  }
  return out;
}

// Drops the Window menu of the menu bar down through its accelerator key, as Alt and the
// letter do; the menu loop runs once this message is handled.
String DropWindowMenu(TMainForm& form) {
  TMenuItem* menu = form.FindMenuItem(u"Window1");
  if (!menu) return u"no menu";
  const String& caption = menu->Caption();
  const size_t amp = caption.find(u'&');
  if (amp == String::npos || amp + 1 >= caption.size()) return u"no key";
  PostMessageW(form.Handle(), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(caption[amp + 1]));
  return u"ok";
}

// Gives every file of the tab a thumbnail of size x size pixels (24 bits) whose pixels
// tell the file's place from every other's; the list worker is stopped first, so that it
// draws none of its own over them. Answers the count given.
String GiveThumbnails(TMainForm& form, int tab, int size) {
  form.StopListWorker();
  TQdFileList* list = form.GetFileList(tab);
  if (!list || size < 8) return u"none";
  for (int i = 0; i < list->Count(); ++i) {
    TPixelBitmap& bitmap = *list->Items(i)->FThumbnailBmp;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(size, size);
    for (int y = 0; y < size; ++y) {
      uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < 3 * size; ++x) row[x] = static_cast<uint8_t>(i * 7 + (i >> 8) * 13 + x + 5 * y);
    }
  }
  return Num(list->Count());
}

// The thumbnails of the tab's files as one comparable text: how many have one, and a
// hash of the top-left 8 x 8 pixels of each in list order (the part a list worker that
// sizes a thumbnail for its own list keeps).
String ThumbnailPrint(TMainForm& form, int tab) {
  const TQdFileList* list = form.GetFileList(tab);
  if (!list) return u"none";
  uint64_t hash = 14695981039346656037ull;
  int with = 0;
  for (int i = 0; i < list->Count(); ++i) {
    const TPixelBitmap& bitmap = *list->Items(i)->FThumbnailBmp;
    if (bitmap.Width() < 8 || bitmap.Height() < 8) continue;
    ++with;
    const int bytes = bitmap.BitsPerPixel() / 8;
    for (int y = 0; y < 8; ++y) {
      const uint8_t* row = bitmap.ScanLine(y);
      for (int x = 0; x < 8; ++x)
        for (int c = 0; c < 3; ++c) hash = (hash ^ row[x * bytes + c]) * 1099511628211ull;
    }
  }
  return Num(with) + u"\t" + Num(static_cast<int64_t>(hash));
}

// Holds each piece of the window's answers until "pass" lets it go.
String GatePieces(TMainForm& form) {
  while (WaitForSingleObject(Host.PieceGate, 0) == WAIT_OBJECT_0) {
  }
  Host.PiecesReached = 0;
  form.OnPeerPieceSending = [](int piece) {
    if (piece < 0) return;
    Host.PiecesReached = piece + 1;
    WaitForSingleObject(Host.PieceGate, 600000);
  };
  return u"ok";
}

// Holds the first answer the window begins, before it is made, until woken. Meanwhile the
// window handles what is sent to it and nothing else, as it does inside a send.
String HoldAnswer(TMainForm& form) {
  ResetEvent(Host.WakeEvent);
  Host.AnswerHolds = 0;
  form.OnPeerPieceSending = [](int piece) {
    if (piece != -1 || Host.AnswerHolds++ != 0) return;
    const ULONGLONG end = GetTickCount64() + 600000;
    while (GetTickCount64() < end &&
           MsgWaitForMultipleObjects(1, &Host.WakeEvent, FALSE, 1000, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  };
  return u"ok";
}

// Blocks the window, once another window's whole answer is in and before its lists are
// read, until woken or two minutes passed.
String StallTaking(TMainForm& form) {
  ResetEvent(Host.WakeEvent);
  form.OnPeerListsTaking = [] {
    ++Host.TakingStalls;
    WaitForSingleObject(Host.WakeEvent, 120000);
  };
  return u"ok";
}

// Sends the window's pieces with the timing of Windows, where a send gives up once its
// bound has passed even while the receiver handles the message (Wine's bound covers only
// the wait before). A thread of its own sends each piece; the window waits for it,
// handling what is sent to it, until it is done or "expire" says the bound passed. A
// piece given up on still reaches the receiver, as there.
String BoundSendsByExpiry(TMainForm& form) {
  ResetEvent(Host.ExpireEvent);
  Host.SendsExpired = 0;
  form.PeerSendMessageTimeout = [](HWND to, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT,
                                   PDWORD_PTR result) -> LRESULT {
    struct TSend {
      HWND To;
      UINT Msg;
      WPARAM WParam;
      COPYDATASTRUCT Data;
      std::vector<uint8_t> Bytes;
      DWORD_PTR Result = 0;
      LRESULT Sent = 0;
    };
    auto send = std::make_shared<TSend>();
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    send->To = to;
    send->Msg = msg;
    send->WParam = wParam;
    send->Bytes.assign(static_cast<const uint8_t*>(data->lpData),
                       static_cast<const uint8_t*>(data->lpData) + data->cbData);
    send->Data = {data->dwData, data->cbData, send->Bytes.data()};
    auto* owned = new std::shared_ptr<TSend>(send);
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* param) -> DWORD {
          std::unique_ptr<std::shared_ptr<TSend>> owner(static_cast<std::shared_ptr<TSend>*>(param));
          TSend& s = **owner;
          s.Sent = SendMessageTimeoutW(s.To, s.Msg, s.WParam, reinterpret_cast<LPARAM>(&s.Data), SMTO_NORMAL, 600000,
                                       &s.Result);
          return 0;
        },
        owned, 0, nullptr);
    if (!thread) {
      delete owned;
      return 0;
    }
    HANDLE waits[] = {thread, Host.ExpireEvent};
    for (;;) {
      const DWORD woke = MsgWaitForMultipleObjects(2, waits, FALSE, INFINITE, QS_SENDMESSAGE);
      if (woke == WAIT_OBJECT_0) {
        CloseHandle(thread);
        if (result) *result = send->Result;
        return send->Sent;
      }
      if (woke == WAIT_OBJECT_0 + 1) {
        CloseHandle(thread);
        ResetEvent(Host.ExpireEvent);
        ++Host.SendsExpired;
        SetLastError(ERROR_TIMEOUT);
        return 0;
      }
      MSG peeked;
      PeekMessageW(&peeked, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
  };
  return u"ok";
}

String RunAction(TMainForm& form, const String& name) { return Num(form.Action(name).Execute()); }

String Command(const std::vector<String>& words) {
  TMainForm* form = MainForm;
  if (!form) return u"gone";
  const String& verb = words[0];
  auto arg = [&](size_t i) { return i < words.size() ? words[i] : String(); };
  auto intArg = [&](size_t i) { return std::stoi(ToUtf8(arg(i))); };
  if (verb == u"ping") return u"pong";
  if (verb == u"info")
    return HandleText(form->Handle()) + u"\t" + Num(GetCurrentProcessId()) + u"\t" + form->Caption();
  if (verb == u"alive") {
    // Shown, and neither a WM_CLOSE nor the loop's end waiting.
    MSG msg;
    const bool closing = Application().Terminated() || PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) ||
                         PeekMessageW(&msg, form->Handle(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE);
    return Num(!closing && IsWindowVisible(form->Handle()));
  }
  if (verb == u"tabs") return TabsText(*form);
  if (verb == u"file") {
    TQdFileList* list = form->GetFileList(intArg(1));
    const int index = intArg(2);
    if (!list || index < 0 || index >= list->Count()) return u"none";
    return ViewInfoText(*list->Items(index));
  }
  if (verb == u"save") {
    form->SaveViewInfo(form->CurrentFileList());
    return u"ok";
  }
  if (verb == u"select") {
    form->TabSet201->SetTabIndex(intArg(1));
    return Num(form->TabSet201->TabIndex());
  }
  if (verb == u"window") return WindowMenuText(*form);
  if (verb == u"dropmenu") return DropWindowMenu(*form);
  if (verb == u"endmenu") return Num(EndMenu());
  if (verb == u"run") return RunAction(*form, arg(1));
  if (verb == u"thumbnails") return GiveThumbnails(*form, intArg(1), intArg(2));
  if (verb == u"thumbprint") return ThumbnailPrint(*form, intArg(1));
  if (verb == u"piecegate") return GatePieces(*form);
  if (verb == u"answerhold") return HoldAnswer(*form);
  if (verb == u"clock") {
    form->PeerClock = [] { return static_cast<ULONGLONG>(Host.Clock.load()); };
    return u"ok";
  }
  if (verb == u"peers") {
    // The program's windows as the window's last refresh found them, top first.
    String out;
    for (HWND wnd : form->SameExeWindows()) out += (out.empty() ? u"" : u"\t") + HandleText(wnd);
    return out;
  }
  if (verb == u"hide") {
    ShowWindow(form->Handle(), SW_HIDE);
    return Num(!IsWindowVisible(form->Handle()));
  }
  if (verb == u"show") {
    ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
    return Num(IsWindowVisible(form->Handle()) != 0);
  }
  if (verb == u"stalltaking") return StallTaking(*form);
  if (verb == u"boundedsends") return BoundSendsByExpiry(*form);
  if (verb == u"waitms") {
    form->PeerWaitMs = static_cast<DWORD>(intArg(1));
    return u"ok";
  }
  if (verb == u"later") {
    // The action runs from the loop, after an event the test signals (when named).
    auto* later = new std::vector<String>(words);
    PostMessageW(Host.Window, WM_HOST_RUN_LATER, 0, reinterpret_cast<LPARAM>(later));
    return u"ok";
  }
  if (verb == u"laterdone") return Num(Host.LaterDone.load());
  if (verb == u"focus") {
    // The foreground and this thread's active window as the window sees them, and
    // whether it is minimised.
    return HandleText(GetForegroundWindow()) + u"\t" + HandleText(GetActiveWindow()) + u"\t" +
           Num(IsIconic(form->Handle()) != 0);
  }
  if (verb == u"minimise") {
    ShowWindow(form->Handle(), SW_MINIMIZE);
    return Num(IsIconic(form->Handle()) != 0);
  }
  if (verb == u"front") return Num(SetForegroundWindow(form->Handle()) != 0);
  if (verb == u"bounds") {
    form->SetBounds(intArg(1), intArg(2), intArg(3), intArg(4));
    return u"ok";
  }
  if (verb == u"boxes") {
    String out;
    for (size_t i = 0; i < Host.Boxes.size(); ++i) out += (i ? u"\n" : u"") + OneLine(Host.Boxes[i]);
    return out;
  }
  if (verb == u"quit") {
    PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
    return u"ok";
  }
  return u"unknown command";
}

void RunLater(const std::vector<String>& words) {
  if (words.size() > 2 && !words[2].empty()) {
    HANDLE go = OpenEventW(SYNCHRONIZE, FALSE, W(words[2]));
    if (go) {
      WaitForSingleObject(go, 60000);
      CloseHandle(go);
    }
  }
  if (MainForm && words.size() > 1) {
    MainForm->Action(words[1]).Execute();
    // The windows the action went through, in the order it found them.
    if (!Host.LogFile.empty() && MainForm) {
      String order;
      for (HWND wnd : MainForm->SameExeWindows()) order += HandleText(wnd) + u"\n";
      HANDLE log = CreateFileW(W(Host.LogFile + u".order"), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
      if (log != INVALID_HANDLE_VALUE) {
        const std::string bytes = ToUtf8(order);
        DWORD written = 0;
        WriteFile(log, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(log);
      }
    }
  }
  ++Host.LaterDone;
}

LRESULT CALLBACK HostWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  try {
    switch (msg) {
      case WM_HOST_COMMAND:
        *reinterpret_cast<String*>(lParam) = Command(*reinterpret_cast<const std::vector<String>*>(wParam));
        return 1;
      case WM_HOST_HANG:
        SetEvent(Host.Hanging);
        WaitForSingleObject(Host.WakeEvent, static_cast<DWORD>(wParam));
        return 0;
      case WM_HOST_IDLE:
        SetEvent(reinterpret_cast<HANDLE>(lParam));
        return 0;
      case WM_HOST_RUN_LATER: {
        std::unique_ptr<std::vector<String>> words(reinterpret_cast<std::vector<String>*>(lParam));
        RunLater(*words);
        return 0;
      }
      default:
        break;
    }
  } catch (...) {
    const String error = u"error: " + TApplication::ExceptionMessage(std::current_exception());
    if (msg != WM_HOST_COMMAND) {
      Host.Boxes.push_back(error);
      return 0;
    }
    *reinterpret_cast<String*>(lParam) = error;
    return 1;
  }
  if (msg == WM_HOST_START) {
    StartPipeThread();
    return 0;
  }
  return DefWindowProcW(wnd, msg, wParam, lParam);
}

bool WriteAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    if (!WriteFile(Host.Pipe, bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &written, nullptr))
      return false;
    done += written;
  }
  return true;
}

// Reads requests until the pipe breaks (the test is gone), then closes the window.
DWORD WINAPI PipeThread(void*) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const size_t eol = pending.find('\n');
    if (eol == std::string::npos) {
      DWORD got = 0;
      if (!ReadFile(Host.Pipe, buffer, sizeof buffer, &got, nullptr) || got == 0) break;
      pending.append(buffer, got);
      continue;
    }
    const String line = FromUtf8(std::string_view(pending).substr(0, eol));
    pending.erase(0, eol + 1);
    const std::vector<String> words = SplitTabs(line);
    String answer;
    if (words[0] == u"hang") {
      // Taken here: the window's thread is about to stop answering.
      const DWORD ms = words.size() > 1 ? static_cast<DWORD>(std::wcstoul(W(words[1]), nullptr, 10)) : 0;
      ResetEvent(Host.WakeEvent);
      ResetEvent(Host.Hanging);
      PostMessageW(Host.Window, WM_HOST_HANG, ms, 0);
      // Answered once the window's thread is blocked, not merely asked to be.
      answer = WaitForSingleObject(Host.Hanging, 600000) == WAIT_OBJECT_0 ? u"ok" : u"not hanging";
    } else if (words[0] == u"wake") {
      SetEvent(Host.WakeEvent);
      answer = u"ok";
    } else if (words[0] == u"stalls") {
      // Taken here: the window's thread may be the one stalled.
      answer = IntToStr(Host.TakingStalls.load());
    } else if (words[0] == u"idle") {
      // Answered once the window's thread has handled what was sent and posted to it
      // before.
      TOwnedEvent handled;
      PostMessageW(Host.Window, WM_HOST_IDLE, 0, reinterpret_cast<LPARAM>(handled.Handle));
      answer = WaitForSingleObject(handled.Handle, 600000) == WAIT_OBJECT_0 ? u"ok" : u"busy";
    } else if (words[0] == u"expire") {
      SetEvent(Host.ExpireEvent);
      answer = u"ok";
    } else if (words[0] == u"expired") {
      answer = IntToStr(Host.SendsExpired.load());
    } else if (words[0] == u"holds") {
      answer = IntToStr(Host.AnswerHolds.load());
    } else if (words[0] == u"reached") {
      answer = IntToStr(Host.PiecesReached.load());
    } else if (words[0] == u"pass") {
      ReleaseSemaphore(Host.PieceGate, words.size() > 1 ? std::stoi(ToUtf8(words[1])) : 1, nullptr);
      answer = u"ok";
    } else if (words[0] == u"tick") {
      Host.Clock += words.size() > 1 ? std::stoull(ToUtf8(words[1])) : 0;
      answer = u"ok";
    } else if (!SendMessageW(Host.Window, WM_HOST_COMMAND, reinterpret_cast<WPARAM>(&words),
                             reinterpret_cast<LPARAM>(&answer))) {
      answer = u"gone";
    }
    const std::string bytes = ToUtf8(answer);
    if (!WriteAll(std::to_string(bytes.size()) + "\n" + bytes)) break;
  }
  // Nobody drives the window any more: it goes, and the process with it.
  SetEvent(Host.WakeEvent);
  ReleaseSemaphore(Host.PieceGate, 1 << 20, nullptr);
  if (TMainForm* form = MainForm) PostMessageW(form->Handle(), WM_CLOSE, 0, 0);
  Sleep(20000);
  ExitProcess(3);
}

// Notes the arrival of WM_CLOSE for the test that watches the order windows close in.
LRESULT CALLBACK CloseLogProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (msg == WM_CLOSE && !Host.LogFile.empty()) {
    HANDLE log = CreateFileW(W(Host.LogFile), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log != INVALID_HANDLE_VALUE) {
      const std::string line = ToUtf8(Host.Name) + "\n";
      DWORD written = 0;
      WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
      CloseHandle(log);
    }
  }
  return DefSubclassProc(wnd, msg, wParam, lParam);
}

void StartPipeThread() {
  if (MainForm && !Host.LogFile.empty()) SetWindowSubclass(MainForm->Handle(), CloseLogProc, 1, 0);
  Host.Pipe = CreateFileW(W(Host.PipeName), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (Host.Pipe == INVALID_HANDLE_VALUE) ExitProcess(2);
  HANDLE thread = CreateThread(nullptr, 0, PipeThread, nullptr, 0, nullptr);
  if (!thread) ExitProcess(2);
  CloseHandle(thread);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Split as the program splits its own command line, so the files after "--" reach the
  // window as they would reach KolaPeek2.exe.
  std::vector<String> args = CommandLineArguments(ToString(GetCommandLineW()));
  auto dash = std::find(args.begin(), args.end(), u"--");
  if (dash == args.end() || dash - args.begin() < 2) return 1;
  Host.PipeName = args[0];
  Host.Dir = args[1];
  if (dash - args.begin() >= 4) {
    Host.Name = args[2];
    Host.LogFile = args[3];
  }
  std::vector<String> files(dash + 1, args.end());

  Host.WakeEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Host.Hanging = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Host.ExpireEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Host.PieceGate = CreateSemaphoreW(nullptr, 0, 1 << 30, nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KpPeerHostCommands";
  RegisterClassW(&wc);
  Host.Window = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  if (!Host.Window) return 2;

  // Boxes and errors are answered and noted: nobody is there to close them.
  SetMessageBoxAnswerer([](const String& text, TMsgDlgType, TMsgDlgButtons, const String&) {
    Host.Boxes.push_back(text);
    return mrOk;
  });
  Application().OnException = [](std::exception_ptr error) {
    Host.Boxes.push_back(u"error: " + TApplication::ExceptionMessage(error));
  };

  const String dir = Host.Dir + u"\\";
  SetSettingsFileName(dir + u"KolaPeek2.ini");
  TMainFormParams params;
  params.CommandLine = files;
  params.ExeDir = dir;
  params.KeyFileName = dir + u"KolaPeek2Key.ini";
  return RunKolaPeek2([&] {
    Application().CreateForm<TMainForm>(params);
    // Handled once the loop runs, after the window is shown and its files opened.
    PostMessageW(Host.Window, WM_HOST_START, 0, 0);
  });
}
