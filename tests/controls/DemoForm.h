#pragma once
// The main form of a demo program: its caption (also the application's title), colour,
// place and the user-interface font the program's windows use.
#include "platform/ui/Application.h"
#include "platform/ui/Forms.h"

inline TForm* NewDemoForm(const String& caption, TColor color, const TRect& bounds) {
  TApplication& app = Application();
  app.SetTitle(caption);
  TForm* form = app.CreateForm<TForm>();
  form->SetCaption(caption);
  form->SetColor(color);
  form->SetBoundsRect(bounds);
  form->Font().SetName(u"ＭＳ Ｐゴシック");
  form->Font().SetHeight(-12);
  return form;
}
