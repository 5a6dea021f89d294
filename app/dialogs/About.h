#pragma once
// The version dialog of Help > Version: the program's icon, title, product version (from
// its own version resource), author line, a link to the web site and the credits of the
// libraries this build links.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/Forms.h"

class TButton;
class TLabel;
class TMemo;
class TQdSpacer;
class TAboutIcon;

// The program's own icon (the executable's first icon group) at size x size; shared, so
// never destroyed. Null when the executable has none.
HICON LoadProgramIcon(int size);

// The web site the link opens.
extern const char16_t kWebSiteAddress[];

class TAboutForm : public TForm {
 public:
  explicit TAboutForm(TComponent* AOwner);

  // The browser's link colour: "Anchor Color" of the current user's Internet Explorer
  // settings ("red,green,blue"); blue when it cannot be read.
  static TColor GetLinkColor();
  TColor LinkColor() const { return FLinkColor; }

  // Opens the web address with the dialog's window as owner; gives what ShellExecuteW
  // gives (32 or less: failed). Tests put another opener here.
  std::function<intptr_t(HWND Owner, const String& Address)> OpenWebAddress;

  TAboutIcon* IconImage = nullptr;
  TQdSpacer* VSpacer = nullptr;
  TLabel* TitleLabel = nullptr;
  TLabel* VersionLabel = nullptr;
  TLabel* AuthorLabel = nullptr;
  TLabel* WebSiteLabel = nullptr;
  TQdSpacer* HSpacer = nullptr;
  TMemo* CreditMemo = nullptr;
  TButton* OKButton = nullptr;

 private:
  void FormShow();
  void AdjustLabelTops();
  void WebSiteLabelClick(TComponent* Sender);
  void WebSiteLabelMouseEnter();
  void WebSiteLabelMouseLeave();

  TColor FLinkColor = 0;
};

// The credits lines: per library "* name version", then its notice and web address
// indented.
std::vector<String> AboutCreditLines();

// Shows the version dialog modally (owner: AOwner) and frees it.
void ExecuteAbout(TComponent* AOwner);
