// Program windows working together: the Window menu, switching, merging their tabs into
// one window, and quitting them all.
//
// Each window is a process of its own; they talk by sent messages. A merging window asks
// each other window in turn for its lists; the window asked sends them back inside its
// handling of the request, and is told to quit once they are tabs here. Neither side
// waits on the other unbounded, but the bound is on silence: a large answer may take
// far longer than the bound as long as its pieces (and, while it is being written, its
// signs of life) keep coming. What arrives is
// another process's word: the sender's handle is checked at arrival, the payload's frame
// before any list is read, and every list before any tab is made.
#include "app/window/Main.h"

#include <algorithm>
#include <functional>
#include <map>
#include <span>

#include "QdUnits/controls/QdTabSet.h"
#include "app/common/KPLib.h"
#include "app/formats/MainInfoText.h"
#include "app/formats/PeerChunks.h"
#include "app/formats/PeerPayload.h"
#include "app/settings/Lang.h"
#include "app/window/QdFileList.h"
#include "app/window/QdProcessList.h"
#include "platform/base/Format.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"

namespace {

// Looks again this often for another process's window to go: its going sends nothing here.
constexpr DWORD kPollMs = 50;

// The window asked waits this many of the merge's bounds for the asker to take a piece:
// the asker alone judges silence, and a loaded machine may keep it from its queue for a
// while; only an asker that stays hung is left.
constexpr DWORD kAnswerPatience = 6;

// The answer to a request for the lists when they are too large to send.
constexpr LRESULT kPeerTooLarge = 3;

// Handles messages until done() holds or ms have passed on clock since since() (read
// afresh each round, so that news can push the end back). Before giving up it handles
// what is queued once more: news that came while this thread did not run still counts.
void WaitWithMessagesUntil(const std::function<bool()>& done, const std::function<ULONGLONG()>& since, DWORD ms,
                           const std::function<ULONGLONG()>& clock) {
  while (!done()) {
    const ULONGLONG passed = clock() - since();
    if (passed < ms) {
      WaitWithMessages(static_cast<DWORD>(std::min<ULONGLONG>(ms - passed, kPollMs)));
      continue;
    }
    ProcessMessagesUntil({});
    if (!done() && clock() - since() >= ms) return;
  }
}

// Two windows may ask each other at once; each answers only an asker that comes first
// by a rule both see alike: the lower process id, and within one process the lower
// window handle.
bool AskerComesFirst(HWND asker, HWND self) {
  DWORD askerProcess = 0;
  GetWindowThreadProcessId(asker, &askerProcess);
  const DWORD ownProcess = GetCurrentProcessId();
  if (askerProcess != ownProcess) return askerProcess < ownProcess;
  return reinterpret_cast<uintptr_t>(asker) < reinterpret_cast<uintptr_t>(self);
}

}  // namespace

struct TMainForm::TPeerState {
  TQdProcessList AllWindows;
  TQdProcessList SameExeWindows;

  // The merge under way: the window asked now, and what became of its answer.
  enum class TAnswer { None, Taken, Failed };
  bool Merging = false;
  HWND MergePeer = nullptr;
  TAnswer Answer = TAnswer::None;
  TPeerChunkAssembler Assembler;
  // The window asked returned from the request; when it was last heard of.
  bool Returned = false;
  ULONGLONG LastHeard = 0;

  // Requests whose return is awaited, by serial. The return of a request given up comes
  // to a serial no longer here and changes nothing.
  static inline ULONG_PTR LastSerial = 0;
  static inline std::map<ULONG_PTR, TPeerState*> Awaited;

  static void CALLBACK RequestReturned(HWND, UINT, ULONG_PTR serial, LRESULT result) {
    const auto it = Awaited.find(serial);
    if (it == Awaited.end()) return;
    TPeerState& peers = *it->second;
    peers.Returned = true;
    // Lists too large to send stay in that window; the merge warns of it.
    if (result == kPeerTooLarge && peers.Answer == TAnswer::None) peers.Answer = TAnswer::Failed;
  }

  // An answer is being made or sent: its sends handle messages sent here, and a further
  // request among them is refused, so that no two windows take the same lists.
  bool Answering = false;
  // The window this one is sending its lists to: a quit is taken from it alone, and
  // only while the lists are on their way.
  HWND QuitPeer = nullptr;
  // An asker that took no piece within the bound, which may still be reading the last
  // one: should it take the lists after all, its quit is taken too, so that they do not
  // stay in both windows. It can send the quit only once it has every piece.
  HWND LateQuitPeer = nullptr;
  // Told to quit, or closing: the window asks, takes and answers nothing more.
  bool Closing = false;

  // Closing once the stop flag has been seen up outside a worker's stop: the window
  // quits, and a later stop of the worker must not make it look alive again.
  static bool Stopping(TMainForm& form) {
    TPeerState& peers = *form.FPeers;
    if (form.FStopFlag) peers.Closing = true;
    return peers.Closing;
  }

  static ULONGLONG Now(const TMainForm& form) { return form.PeerClock ? form.PeerClock() : GetTickCount64(); }

  static void Refresh(TMainForm& form) {
    TPeerState& peers = *form.FPeers;
    RefreshProcessList(peers.AllWindows);
    TQdProcessList::FilterByFileName(OwnProcessFileName(), peers.AllWindows, peers.SameExeWindows);
  }

  static void SwitchTo(TMainForm& form, HWND target) {
    SetForegroundWindow(target);
    // Where activation leaves the z-order alone (no window manager), it still comes up.
    BringWindowToTop(target);
    if (IsIconic(target))
      SendMessageTimeoutW(target, WM_SYSCOMMAND, SC_RESTORE, static_cast<LPARAM>(-1), SMTO_NORMAL, form.PeerWaitMs,
                          nullptr);
  }

  enum class TSent { Sent, NotSent, TooLarge };

  // Every list with files, as one payload, to the asker: Sent when it took every message,
  // TooLarge when the payload exceeds the cap (nothing goes then, the lists stay here).
  static TSent SendLists(TMainForm& form, HWND asker) {
    TPeerState& peers = *form.FPeers;
    peers.Answering = true;
    struct TAnswered {
      bool& Flag;
      ~TAnswered() { Flag = false; }
    } answered{peers.Answering};
    if (form.OnPeerPieceSending) form.OnPeerPieceSending(-1);
    // The file on screen travels with its view state as it is now.
    form.SaveViewInfo(form.CurrentFileList());
    const HWND self = form.Handle();
    // Lists of many thumbnails take seconds to write: meanwhile the asker hears from this
    // window now and then, so it does not take it for a silent one. The sign is posted:
    // it never waits for the asker, however busy that is.
    ULONGLONG lastSign = Now(form);
    const auto signOfLife = [&] {
      const ULONGLONG now = Now(form);
      if (now - lastSign < std::max<DWORD>(form.PeerWaitMs / 4, 1)) return;
      lastSign = now;
      PostMessageW(asker, WM_PEER_REQUEST, reinterpret_cast<WPARAM>(self), PEER_ANSWERING);
    };
    TFileListBytes payload;
    {
      std::vector<TFileListBytes> lists;
      size_t listBytes = 0;
      for (int i = 0; i < form.FFileListManager->Count(); ++i)
        if (const TQdFileList* list = form.FFileListManager->Items(i); list->Count() > 0) {
          lists.push_back(list->SaveToBytes(signOfLife));
          // Already too large: the rest is not written.
          listBytes += lists.back().size();
          if (!PeerPayloadFits(listBytes, form.PeerPayloadCap)) return TSent::TooLarge;
          signOfLife();
        }
      payload = BuildFileListManagerStream(lists);
    }
    if (!PeerPayloadFits(payload.size(), form.PeerPayloadCap)) return TSent::TooLarge;
    peers.QuitPeer = asker;
    peers.LateQuitPeer = nullptr;
    int piece = 0;
    bool late = false;
    const DWORD patience = form.PeerWaitMs * kAnswerPatience;
    const bool sent = SendPeerPayload(
        payload,
        [&](uintptr_t data, std::span<const uint8_t> bytes) {
          if (form.OnPeerPieceSending) form.OnPeerPieceSending(piece++);
          // An asker that takes no piece within the bound is left; it gave up on this window
          // (it takes a piece at once then, and answers that it did not take it) or hangs.
          COPYDATASTRUCT message{data, static_cast<DWORD>(bytes.size()), const_cast<uint8_t*>(bytes.data())};
          DWORD_PTR taken = 0;
          const auto send = form.PeerSendMessageTimeout ? form.PeerSendMessageTimeout : SendMessageTimeoutW;
          if (send(asker, WM_COPYDATA, reinterpret_cast<WPARAM>(self), reinterpret_cast<LPARAM>(&message),
                   SMTO_NORMAL, patience, &taken))
            return taken != 0;
          late = true;
          return false;
        },
        kPeerChunkBytes, form.PeerPayloadCap);
    peers.QuitPeer = nullptr;
    if (late) peers.LateQuitPeer = asker;
    return sent ? TSent::Sent : TSent::NotSent;
  }

  // The payload's lists become tabs, the last one current and shown. Every list is read
  // before the first tab is made: a fault anywhere raises and leaves the tabs as they were.
  static void TakeLists(TMainForm& form, std::vector<uint8_t> payload) {
    std::vector<std::unique_ptr<TQdFileList>> lists;
    for (std::span<const uint8_t> bytes : SplitPeerPayload(payload)) {
      auto list = std::make_unique<TQdFileList>();
      list->LoadFromBytes(bytes);
      // Icon indexes point into the sender's image list: this window's worker finds its own.
      for (int i = 0; i < list->Count(); ++i) list->Items(i)->FIconIndex = -1;
      if (list->Count() > 0) lists.push_back(std::move(list));
    }
    payload = std::vector<uint8_t>();
    if (lists.empty()) return;

    form.StopListWorker();
    for (std::unique_ptr<TQdFileList>& list : lists) {
      TQdFileList& empty = form.GetEmptyTab();
      TQdTab* tab = form.TabSet201->Tabs().Items(form.TabSet201->TabIndex());
      TQdFileList& added = *list;
      added.FListId = empty.FListId;
      tab->SetData(&added);
      form.FFileListManager->Add(std::move(list));
      form.StopListWorker();
      form.FFileListManager->Remove(&empty);
      if (form.HasCurrentFile(&added)) {
        const String path = added.FSrcDir.empty() ? added.Items(added.FItemIndex)->FFileName : added.FSrcDir;
        tab->SetImageIndex(GetSysIconIndex(path, *form.FSysIconCache));
        tab->SetCaption(MakeTabCaption(path));
      }
    }
    form.TabSet201TabSelected(form.TabSet201->Tabs().Items(form.TabSet201->TabIndex()), true);
  }
};

void TMainForm::TPeerStateDeleter::operator()(TPeerState* state) const { delete state; }

void TMainForm::BindPeerCommands() {
  FPeers = std::unique_ptr<TPeerState, TPeerStateDeleter>(new TPeerState);
  BindAction(u"ActFileQuitAll", &TMainForm::ActFileQuitAllExecute);
  BindAction(u"ActWindowSwitchWindow", &TMainForm::ActWindowSwitchWindowExecute);
  BindAction(u"ActWindowMergeWindows", &TMainForm::ActWindowMergeWindowsExecute);
}

bool TMainForm::PeerWndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_PEER_REQUEST:
      WMPeerRequest(Message);
      return true;
    case WM_COPYDATA:
      WMCopyData(Message);
      return true;
    case WM_CLOSE:
      // The window goes: a merge under way asks no further window.
      if (FPeers) FPeers->Closing = true;
      return false;
    default:
      return false;
  }
}

std::vector<HWND> TMainForm::SameExeWindows() const {
  std::vector<HWND> windows;
  for (int i = 0; i < FPeers->SameExeWindows.Count(); ++i) windows.push_back(FPeers->SameExeWindows[i]->Handle);
  return windows;
}

// ---------------------------------------------------------------------------
// The Window menu and switching

void TMainForm::Window1Click() {
  TPeerState::Refresh(*this);
  const bool several = FPeers->SameExeWindows.Count() >= 2;
  FindMenuItem(u"SwitchWindow1")->SetEnabled(several);
  FindMenuItem(u"MergeWindows1")->SetEnabled(several);
  BuildWindowMenu(*FindMenuItem(u"Window1"));
}

void TMainForm::BuildWindowMenu(TMenuItem& menu) {
  while (menu.Count() > 2) menu.Delete(menu.Count() - 1);
  menu.Add(u"-");
  const TQdProcessList& windows = FPeers->SameExeWindows;
  for (int i = 0; i < windows.Count(); ++i) {
    TMenuItem& item = menu.Add(Format(u"%d: %s", {i + 1, windows[i]->Caption}));
    item.SetChecked(windows[i]->Handle == Handle());
    item.SetTag(i);
    item.OnClick = [this](TMenuItem& sender) { WindowMenuClick(sender); };
  }
}

void TMainForm::WindowMenuClick(TMenuItem& item) {
  const TQdProcessList& windows = FPeers->SameExeWindows;
  if (item.Tag() < 0 || item.Tag() >= windows.Count()) return;
  TPeerState::SwitchTo(*this, windows[item.Tag()]->Handle);
}

void TMainForm::ActWindowSwitchWindowExecute() {
  TPeerState::Refresh(*this);
  const TQdProcessList& windows = FPeers->SameExeWindows;
  if (windows.Count() == 0) return;
  TPeerState::SwitchTo(*this, windows[windows.Count() - 1]->Handle);
}

// ---------------------------------------------------------------------------
// Merging

void TMainForm::ActWindowMergeWindowsExecute() {
  TPeerState& peers = *FPeers;
  if (peers.Merging || TPeerState::Stopping(*this)) return;
  TPeerState::Refresh(*this);
  // Handlers running while this one waits may refresh the lists.
  const std::vector<HWND> windows = SameExeWindows();
  peers.Merging = true;
  for (HWND window : windows) {
    if (window == Handle()) continue;
    if (TPeerState::Stopping(*this)) break;
    peers.MergePeer = window;
    peers.Answer = TPeerState::TAnswer::None;
    peers.Assembler.Reset();
    peers.Returned = false;
    peers.LastHeard = TPeerState::Now(*this);
    // The window answers inside its handling of the request, in pieces; the request
    // returns here as a callback while this window handles messages. A window silent
    // for the bound (no return, no piece) is left alone, and what it sends later is not
    // taken; a long answer that keeps coming is waited for.
    const ULONG_PTR serial = ++TPeerState::LastSerial;
    TPeerState::Awaited[serial] = &peers;
    if (SendMessageCallbackW(window, WM_PEER_REQUEST, reinterpret_cast<WPARAM>(Handle()), PEER_SEND_TABS,
                             TPeerState::RequestReturned, serial))
      WaitWithMessagesUntil(
          [&] {
            return peers.Returned || peers.Answer != TPeerState::TAnswer::None || !IsWindow(window) ||
                   TPeerState::Stopping(*this);
          },
          [&] { return peers.LastHeard; }, PeerWaitMs, [this] { return TPeerState::Now(*this); });
    TPeerState::Awaited.erase(serial);
    peers.MergePeer = nullptr;
    peers.Assembler.Reset();
    if (peers.Answer == TPeerState::TAnswer::Failed)
      ShowMessageBox(MsgErrorCannotMergeWindow + u"\r\n\r\n" + MsgWarnExit, mtWarning, mbOK, this);
    // A close that came meanwhile is seen before the next window is asked.
    ProcessMessagesUntil([this] { return TPeerState::Stopping(*this); });
  }
  peers.Merging = false;
}

void TMainForm::WMPeerRequest(TMessage& Message) {
  Message.Result = 0;
  if (!FPeers || !FFileListManager || FPeers->Closing) return;
  TPeerState& peers = *FPeers;
  const HWND sender = reinterpret_cast<HWND>(Message.WParam);
  if (Message.LParam == PEER_SEND_TABS) {
    // One answer at a time, never to itself, only to a window of this program.
    if (peers.Answering || sender == Handle() || !IsProgramWindow(sender)) return;
    if (peers.Merging && !AskerComesFirst(sender, Handle())) {
      Message.Result = PEER_REFUSED;
      return;
    }
    try {
      switch (TPeerState::SendLists(*this, sender)) {
        case TPeerState::TSent::Sent:
          Message.Result = PEER_TABS_SENT;
          break;
        case TPeerState::TSent::TooLarge:
          Message.Result = kPeerTooLarge;
          break;
        case TPeerState::TSent::NotSent:
          break;
      }
    } catch (...) {
      // Lists that cannot be written stay here; the asker goes on without them.
      peers.QuitPeer = nullptr;
    }
  } else if (Message.LParam == PEER_ANSWERING) {
    // The window asked is still making its answer: the wait for it starts again.
    if (sender && sender == peers.MergePeer && peers.Answer == TPeerState::TAnswer::None && IsProgramWindow(sender))
      peers.LastHeard = TPeerState::Now(*this);
  } else if (Message.LParam == PEER_QUIT) {
    if (!sender || (sender != peers.QuitPeer && sender != peers.LateQuitPeer) || !IsProgramWindow(sender)) return;
    peers.Closing = true;
    ActFileQuitExecute();
  }
}

void TMainForm::WMCopyData(TMessage& Message) {
  Message.Result = 0;
  if (!FPeers || !FFileListManager) return;
  TPeerState& peers = *FPeers;
  const HWND sender = reinterpret_cast<HWND>(Message.WParam);
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(Message.LParam);
  // Only the window asked, while this window waits for it, neither closing nor sending.
  if (!sender || sender != peers.MergePeer || peers.Answer != TPeerState::TAnswer::None) return;
  if (peers.Closing || peers.QuitPeer) return;
  if (!data || (data->dwData != kPeerWholeData && data->dwData != kPeerChunkData)) return;
  if (data->cbData > 0 && !data->lpData) return;
  // The sender was asked as a window of this program; it is looked at again once a payload.
  if (!peers.Assembler.InProgress() && !IsProgramWindow(sender)) return;

  try {
    const std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data->lpData), data->cbData);
    peers.LastHeard = TPeerState::Now(*this);
    if (!peers.Assembler.Receive(data->dwData, bytes)) {
      Message.Result = TRUE;  // more to come
      return;
    }
    if (OnPeerListsTaking) OnPeerListsTaking();
    TPeerState::TakeLists(*this, peers.Assembler.TakePayload());
  } catch (...) {
    // No quit goes back: the sender keeps its tabs. The merge reports it once this
    // message is answered, not while the sender waits for the answer.
    peers.Answer = TPeerState::TAnswer::Failed;
    peers.Assembler.Reset();
    return;
  }
  peers.Answer = TPeerState::TAnswer::Taken;
  Message.Result = TRUE;
  SendMessageW(sender, WM_PEER_REQUEST, reinterpret_cast<WPARAM>(Handle()), PEER_QUIT);
}

// ---------------------------------------------------------------------------
// Quitting all

void TMainForm::ActFileQuitAllExecute() {
  if (TPeerState::Stopping(*this)) return;
  TPeerState::Refresh(*this);
  const std::vector<HWND> windows = SameExeWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    const HWND window = *it;
    if (window == Handle()) continue;
    if (TPeerState::Stopping(*this)) return;
    if (!PostMessageW(window, WM_CLOSE, 0, 0)) continue;
    const ULONGLONG posted = TPeerState::Now(*this);
    WaitWithMessagesUntil([this, window] { return !IsWindow(window) || TPeerState::Stopping(*this); },
                          [posted] { return posted; }, PeerWaitMs, [this] { return TPeerState::Now(*this); });
  }
  PostMessageW(Handle(), WM_CLOSE, 0, 0);
}
