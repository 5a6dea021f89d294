// Shows one file in the hex view (top) and the text view (bottom) under a Japanese
// caption, to look at the views as a user would: kp_views_demo FILE [charset 0..6].
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "QdUnits/views/QdTextView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

// Exits with 2 when no file is given, 1 when any exception escapes, and 0 after the message loop
// ends normally.
int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    int argc = 0;
    // The shell allocates argv, so the path and charset are read from it before it is released
    // with LocalFree below.
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 2) {
      MessageBoxW(nullptr, L"kp_views_demo FILE [charset 0..6]", L"kp_views_demo", MB_OK);
      return 2;
    }
    const String path = reinterpret_cast<const char16_t*>(argv[1]);
    // Without a second argument the charset is qcsSJIS; _wtoi yields 0 for non-numeric text.
    const auto charset = static_cast<TQdCharacterSet>(argc > 2 ? _wtoi(argv[2]) : qcsSJIS);
    LocalFree(argv);

    TApplication& app = Application();
    app.SetTitle(u"KolaPeek2 - 表示の確認");
    TForm* form = app.CreateForm<TForm>();
    form->SetCaption(u"KolaPeek2 - 表示の確認");
    form->SetBounds(20, 20, 820, 700);

    // The hex view keeps a fixed 300-pixel band at the top, and the text view's alClient fills the
    // rest of the form.
    auto* hex = CreateComponent<TQdBinaryView>(form);
    hex->SetParent(form);
    hex->Font().SetName(u"ＭＳ ゴシック");
    hex->SetHeight(300);
    hex->SetAlign(alTop);
    hex->SetCharacterSet(charset);
    hex->LoadFromFile(path);

    auto* text = CreateComponent<TQdTextView>(form);
    text->SetParent(form);
    text->Font().SetName(u"ＭＳ ゴシック");
    text->SetAlign(alClient);
    text->SetCharacterSet(charset);
    {
      // The stream lives only in this block, so it is destroyed as soon as LoadFromStream returns.
      TQdCachedFileStream stream(path, 0x40, 16384);
      text->LoadFromStream(stream);
    }

    form->Show();
    // Run blocks until the application quits, so Finalize is reached only on a normal exit.
    app.Run();
    app.Finalize();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kp_views_demo: %s\n", e.what());
    return 1;
  } catch (...) {
    Application().HandleException(std::current_exception());
    return 1;
  }
  return 0;
}
