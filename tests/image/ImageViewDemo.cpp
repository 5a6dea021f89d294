// Shows one picture in the image view, framed and fitted, for a look at it as a user
// would: kp_image_demo FILE [--zoom RATE] [--loupe] [--autoscroll].
// --zoom shows it at a fixed rate instead (so the scroll bars come), --loupe starts the
// loupe with the cursor over the picture, --autoscroll starts auto-scroll as a middle
// press on the picture does (it needs a scroll bar). Problems go to stderr.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "QdUnits/image/QdImageView.h"
#include "QdUnits/views/QdCachedFileStream.h"
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

namespace {

struct TDemoOptions {
  String Path;
  double Zoom = 0;  // 0: fitted
  bool Loupe = false;
  bool AutoScroll = false;
};

bool ParseArguments(TDemoOptions& options) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return false;
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    const String arg = reinterpret_cast<const char16_t*>(argv[i]);
    if (arg == u"--zoom" && i + 1 < argc) {
      options.Zoom = _wtof(argv[++i]);
      ok = options.Zoom > 0;
    } else if (arg == u"--loupe") {
      options.Loupe = true;
    } else if (arg == u"--autoscroll") {
      options.AutoScroll = true;
    } else if (options.Path.empty() && !arg.starts_with(u"--")) {
      options.Path = arg;
    } else {
      ok = false;
    }
  }
  LocalFree(argv);
  return ok && !options.Path.empty();
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // The demo is stopped from outside: what it reports must not wait in a buffer.
  std::setvbuf(stderr, nullptr, _IONBF, 0);
  try {
    TDemoOptions options;
    if (!ParseArguments(options)) {
      std::fprintf(stderr, "usage: kp_image_demo FILE [--zoom RATE] [--loupe] [--autoscroll]\n");
      return 2;
    }

    TApplication& app = Application();
    app.SetTitle(u"KolaPeek2 - 画像の確認");
    TForm* form = app.CreateForm<TForm>();
    form->SetCaption(u"KolaPeek2 - 画像の確認");
    form->SetBounds(0, 0, 900, 700);

    auto* view = CreateComponent<TQdImageView>(form);
    view->SetParent(form);
    view->SetAlign(alClient);
    view->ViewOptions().SetShowFrame(true);
    view->ViewOptions().SetFrameTopColor(clBtnShadow);
    view->ViewOptions().SetFrameBottomColor(clBtnHighlight);
    {
      TQdCachedFileStream stream(options.Path, fmOpenRead | fmShareDenyWrite, 65536);
      view->LoadFromStream(stream);
    }
    if (!view->IsLoaded()) std::fprintf(stderr, "kp_image_demo: no picture of a known format\n");

    form->Show();
    app.ProcessMessages();
    if (options.Zoom > 0)
      view->Render(0, false, options.Zoom);
    else
      view->Fit(qstToWindow, 0, false);
    app.ProcessMessages();

    // The part of the image on screen, in the view's client coordinates (a zoomed image
    // reaches past the view).
    const TImage& image = view->ImageChild();
    const int left = std::max(image.Left(), 0), top = std::max(image.Top(), 0);
    const int right = std::min(image.Left() + image.Width(), view->ClientWidth());
    const int bottom = std::min(image.Top() + image.Height(), view->ClientHeight());
    const TPoint centre{(left + right) / 2, (top + bottom) / 2};
    if (options.AutoScroll) {
      const TPoint screen = view->ClientToScreen(centre);
      SetCursorPos(screen.X, screen.Y);
      SendMessageW(view->Handle(), WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(centre.X, centre.Y));
      SendMessageW(view->Handle(), WM_MBUTTONUP, 0, MAKELPARAM(centre.X, centre.Y));
      if (!view->IsAutoScrolling())
        std::fprintf(stderr, "kp_image_demo: auto-scroll did not start (no scroll bar?)\n");
    }
    if (options.Loupe) {
      const TPoint over = view->ClientToScreen(centre);
      SetCursorPos(over.X, over.Y);
      view->StartLoupe();
      if (!view->LoupeThread()) std::fprintf(stderr, "kp_image_demo: the loupe did not start\n");
      // The loupe follows moves: one more puts it up at once.
      SetCursorPos(over.X + 1, over.Y + 1);
    }

    app.Run();
    app.Finalize();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kp_image_demo: %s\n", e.what());
    return 1;
  } catch (...) {
    Application().HandleException(std::current_exception());
    return 1;
  }
  return 0;
}
