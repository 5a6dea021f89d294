#pragma once
// The fixture of the main window's tests: files made once per suite, a stand-in
// executable folder, message boxes answered and recorded, and a window per test. Each
// test file derives its own suite from MainFormTest.
#include <windows.h>

#include <gtest/gtest.h>
#include <shellapi.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "QdUnits/controls/QdHistoryEdit.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdTabSet.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdTextView.h"
#include "app/common/KPLib.h"
#include "app/formats/KPLibText.h"
#include "app/formats/LangTable.h"
#include "app/settings/Ini.h"
#include "app/settings/Lang.h"
#include "platform/base/IniFile.h"
#include "app/window/Main.h"
#include "app/window/QdFileList.h"
#include "platform/base/Win32Str.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Menus.h"
#include "tests/platform/ui/GuiTest.h"

namespace fs = std::filesystem;

namespace mainform_test {

inline void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline void PutChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  auto be32 = [&](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) png.push_back(static_cast<uint8_t>(v >> shift));
  };
  be32(static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  be32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A truecolour PNG of one colour.
inline std::vector<uint8_t> SolidPng(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  for (uint32_t v : {static_cast<uint32_t>(width), static_cast<uint32_t>(height)})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<uint8_t>(v >> shift));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  PutChunk(png, "IHDR", ihdr);
  std::vector<uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < width; ++x) raw.insert(raw.end(), {r, g, b});
  }
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(size);
  compress(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(size);
  PutChunk(png, "IDAT", packed);
  PutChunk(png, "IEND", {});
  return png;
}

inline String PathText(const fs::path& path) { return String(reinterpret_cast<const char16_t*>(path.wstring().c_str())); }

inline String LocaleThousands() {
  wchar_t buffer[8] = {};
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_STHOUSAND, buffer, 8);
  return reinterpret_cast<const char16_t*>(buffer);
}

inline int ShellIconIndex(const String& path) {
  SHFILEINFOW info{};
  if (!SHGetFileInfoW(W(path), FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX)) return 0;
  return info.iIcon;
}

inline BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

inline int CountThreadWindows() {
  int count = 0;
  EnumThreadWindows(GetCurrentThreadId(), CountWindow, reinterpret_cast<LPARAM>(&count));
  return count;
}

inline MSG KeyMessage(WORD key) {
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = key;
  msg.lParam = 1;
  return msg;
}

}  // namespace mainform_test
using namespace mainform_test;

// Each test starts its own window; files and a stand-in executable folder are made once.
class MainFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    SDir = fs::path(temp) / ("kp-mainform-" + std::to_string(GetCurrentProcessId()));
    fs::remove_all(SDir);
    fs::create_directories(SDir / "folder");
    fs::create_directories(SDir / "exe" / "Image");
    fs::create_directories(SDir / "empty");
    std::ofstream(SDir / "a.txt", std::ios::binary) << "hello\r\nworld\r\n";
    std::vector<uint8_t> binary(1234);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<uint8_t>(i * 7);
    WriteFile(SDir / "b.dat", binary);
    WriteFile(SDir / "c.png", SolidPng(40, 30, 0xFF, 0x00, 0x00));
    WriteFile(SDir / "d.png", SolidPng(40, 30, 0x00, 0x00, 0xFF));
    std::ofstream(SDir / "folder" / "x10.txt", std::ios::binary) << "ten";
    std::ofstream(SDir / "folder" / "x9.txt", std::ios::binary) << "nine";
    // The real sheet, copied beside the test executable by the build.
    fs::copy_file(fs::path(ExeFolder()) / "Image" / "Kola24.png", SDir / "exe" / "Image" / "Kola24.png",
                  fs::copy_options::overwrite_existing);
    // Each window reads and writes its settings here, not beside the test executable.
    SetSettingsFileName(ToString((SDir / "KolaPeek2.ini").wstring().c_str()));
  }
  static void TearDownTestSuite() {
    SetSettingsFileName(String());
    std::error_code ignored;
    fs::remove_all(SDir, ignored);
  }

  static std::wstring ExeFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return fs::path(path).parent_path().wstring();
  }

  void SetUp() override {
    ReportedErrors().clear();
    FBoxes.clear();
    FSavedAnswerer = SetMessageBoxAnswerer([this](const String& text, TMsgDlgType, TMsgDlgButtons, const String&) {
      FBoxes.push_back(text);
      return mrOk;
    });
  }
  void TearDown() override {
    CloseWindow();
    SetMessageBoxAnswerer(FSavedAnswerer);
    EXPECT_TRUE(ReportedErrors().empty()) << (ReportedErrors().empty() ? "" : ToUtf8(ReportedErrors().front()));
  }

  // A new main window opening these paths, shown and settled.
  TMainForm& Open(std::vector<String> args, fs::path exeDir = {}) {
    TMainFormParams params;
    params.CommandLine = std::move(args);
    params.ExeDir = PathText(exeDir.empty() ? SDir / "exe" : exeDir) + u"\\";
    // Never the real key file beside the test executable.
    params.KeyFileName = PathText(SDir / "KolaPeek2.key");
    FForm = Application().CreateForm<TMainForm>(params);
    FForm->SetBounds(50, 50, 700, 450);
    FForm->Show();
    Pump();
    // Carets, keys and the views' kept positions need the window active and the focus
    // in it; on a busy machine the activation that follows Show comes late.
    PumpUntil([this] {
      const HWND focus = GetFocus();
      return GetForegroundWindow() == FForm->Handle() && focus &&
             (focus == FForm->Handle() || IsChild(FForm->Handle(), focus));
    });
    // The image view's watcher reports the window's first sizing whenever its thread
    // gets to it, and the window then fits the image again: that would undo a zoom or a
    // restored place in the middle of a test. Tests of resizing put FExitResize back.
    FExitResize = FForm->ImageView201->OnExitResize;
    FForm->ImageView201->OnExitResize = nullptr;
    return *FForm;
  }

  // Closes the window as the user would, then frees it as the application does after
  // its loop. The end of the loop this asks for is taken back: the tests go on.
  void CloseWindow() {
    if (!FForm) return;
    FForm->Close();
    MSG quit;
    while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    FForm->Free();
    FForm = nullptr;
    Pump();
  }

  void CheckFullScreen();
  void CheckFullScreenCoversTheMonitor(bool maximised);

  static String Path(const char* name) { return PathText(SDir / name); }
  TQdTab& CurrentTab() { return *FForm->TabSet201->Tabs().Items(FForm->TabSet201->TabIndex()); }

  inline static fs::path SDir;
  TMainForm* FForm = nullptr;
  TNotifyEvent FExitResize;
  std::vector<String> FBoxes;
  TMessageBoxAnswerer FSavedAnswerer;
};

