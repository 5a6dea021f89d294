/*
 * Builds the options dialog's controls in code as five pages of group boxes, lays them out from
 * their captions in the dialog's font, and writes each change the user makes straight into the
 * host's targets: tab strip, grid, thumbnailer, hex and text views, and image view. Every
 * control's name ends in a three-digit number, and GetTagFromName turns that number into the tag
 * that the handlers switch on. The constructor creates the controls. FormShow applies the
 * language, lays the dialog out, loads its settings and fills each control from its target, then
 * clears FIsInitializing. FormDestroy saves the host's settings and the dialog's own.
 */
#include "app/dialogs/Option.h"

#include <algorithm>
#include <cmath>

#include "app/common/KPLib.h"
#include "app/dialogs/LangDialogs.h"
#include "app/formats/LangTable.h"
#include "app/settings/Ini.h"
#include "app/settings/Lang.h"
#include "platform/base/Format.h"
#include "platform/base/Win32Str.h"
#include "platform/ui/Actions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/OpenDialog.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/SystemInfo.h"
#include "QdUnits/controls/QdEdit.h"
#include "QdUnits/controls/QdGrid.h"
#include "QdUnits/controls/QdPanel.h"
#include "QdUnits/controls/QdSpinEdit.h"
#include "QdUnits/controls/QdTabSet.h"
#include "QdUnits/image/QdImageView.h"
#include "QdUnits/image/QdThumbnailer.h"
#include "QdUnits/views/QdBinaryView.h"
#include "QdUnits/views/QdTextView.h"

// The one live dialog. ShowOptionForm sets it, and FormDestroy and the destructor clear it only
// while it still points at the instance being torn down.
TOptionForm* OptionForm = nullptr;

namespace {

// Pixel sizes for the layout. kPad is the margin inside a group box, kGap the space between cells
// of a row, kRowGap the space between rows, and kMargin the space around groups and around the
// Close button.
constexpr int kMargin = 8;
constexpr int kGap = 8;
constexpr int kRowGap = 6;
constexpr int kPad = 10;
constexpr int kTabSetWidth = 132;
constexpr int kSpinWidth = 80;
constexpr int kColorWidth = 48;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kMinEditWidth = 260;
// One tab sheet per tab that CreateControls adds to OptionTabSet.
constexpr int kPageCount = 5;

// Colours restored by the reset buttons: the thumbnail frame, background and grid selection by
// Button201Click, the link colour by Button301Click, and the loupe frame by Button401Click.
const TColor kThumbFrameDefault = static_cast<TColor>(0x0B86B8);
const TColor kThumbBackgroundDefault = static_cast<TColor>(0xF0FBFF);
const TColor kSelectedDefault = static_cast<TColor>(0x8F5B47);
const TColor kInactiveSelectedDefault = static_cast<TColor>(0xDADADA);
const TColor kLinkDefault = static_cast<TColor>(0xFF0000);
const TColor kLoupeFrameDefault = static_cast<TColor>(0x00FF00);

// Items of a group box's own kind, in creation order.
template <class T>
std::vector<T*> ChildrenOf(TGroupBox& box) {
  // dynamic_cast also matches derived kinds, which is why the check-box wiring in CreateControls
  // has to skip radio buttons.
  std::vector<T*> children;
  for (int i = 0; i < box.ControlCount(); ++i)
    if (auto* child = dynamic_cast<T*>(box.Controls(i))) children.push_back(child);
  return children;
}

}  // namespace

TOptionForm::TOptionForm(TComponent* AOwner, IOptionFormHost& AHost)
    : TForm(AOwner), FHost(AHost), FTargets(AHost.OptionTargets()) {
  SetName(u"OptionForm");
  CreateControls();
  OnShow = [this](TComponent*) { FormShow(); };
  // Closing frees the dialog, so each showing builds a new one through ShowOptionForm.
  OnClose = [](TComponent*, TCloseAction& action) { action = caFree; };
  OnDestroy = [this](TComponent*) { FormDestroy(); };
  // FormCreate.
  IOptionFormHost* host = &AHost;
  // The hook sends the main window's messages to the host while the dialog lives. Its id is kept
  // so FormDestroy can unhook it, and the lambda captures the host rather than the dialog.
  FHookId = Application().HookMainWindow([host](TMessage& message) { return host->AppHook(message); });
  // Lets other code ask for an editor's path, option and drop flag, read live from this dialog's
  // boxes. FormDestroy clears it again with an empty function.
  SetEditorParamsProvider([this](int kindIndex) { return EditorParams(kindIndex); });
  // Stays true until FormShow ends. RadioButtonClick, CheckBox404Click and LanguageApplied's
  // layout wait for it to clear, and FormDestroy saves nothing while it is set.
  FIsInitializing = true;
}

TOptionForm::~TOptionForm() {
  if (OptionForm == this) OptionForm = nullptr;
}

// Reads the last three characters as a decimal number and returns -1 when any of them is not a
// digit or the name is shorter. For example, "SpinEdit404" gives 404, while "FontDialog1" and
// "CloseButton" give -1.
int TOptionForm::GetTagFromName(const TComponent& control) {
  const String& name = control.Name();
  if (name.size() < 3) return -1;
  int value = 0;
  for (size_t i = name.size() - 3; i < name.size(); ++i) {
    if (name[i] < u'0' || name[i] > u'9') return -1;
    value = value * 10 + (name[i] - u'0');
  }
  return value;
}

// Editor kind k uses Edit(501+2k) for the path, Edit(502+2k) for the option and CheckBox(501+k)
// for the drop flag. For example, kind 1 reads Edit503, Edit504 and CheckBox502. An index out of
// range returns default-constructed params.
TQdEditorParams TOptionForm::EditorParams(int kindIndex) const {
  TQdEditorParams params;
  if (kindIndex < 0 || kindIndex >= kEditorKindCount) return params;
  const int first = 501 + 2 * kindIndex;
  params.Path = Control<TQdEdit>(u"Edit" + IntToStr(first))->Text();
  params.Option = Control<TQdEdit>(u"Edit" + IntToStr(first + 1))->Text();
  params.OpenByDrop = Control<TCheckBox>(u"CheckBox" + IntToStr(501 + kindIndex))->Checked();
  return params;
}

// ---------------------------------------------------------------------------
// Building

void TOptionForm::CreateControls() {
  // The number given to each helper is the one later looked up in names such as SpinEdit404 and
  // turned into the control's tag. These numbers are therefore the keys that every Init and Change
  // switch uses.
  auto label = [this](TWinControl* parent, int number) { return Make<TLabel>(parent, u"Label", number); };
  auto spin = [this](TWinControl* parent, int number) { return Make<TQdSpinEdit>(parent, u"SpinEdit", number); };
  auto color = [this](TWinControl* parent, int number) { return Make<TQdPanel>(parent, u"Panel", number); };
  auto check = [this](TWinControl* parent, int number) { return Make<TCheckBox>(parent, u"CheckBox", number); };
  auto button = [this](TWinControl* parent, int number) { return Make<TButton>(parent, u"Button", number); };
  auto combo = [this](TWinControl* parent, int number) { return Make<TComboBox>(parent, u"ComboBox", number); };
  auto edit = [this](TWinControl* parent, int number) { return Make<TQdEdit>(parent, u"Edit", number); };
  // A group box paints the labels on it only when it draws through its own buffer.
  auto group = [this](TWinControl* parent, int number) {
    TGroupBox* box = Make<TGroupBox>(parent, u"GroupBox", number);
    box->SetDoubleBuffered(true);
    return box;
  };

  // FormShow sets the border style again before the dialog appears.
  SetBorderStyle(bsDialog);
  FontDialog1 = CreateComponent<TFontDialog>(this);
  FontDialog1->SetName(u"FontDialog1");
  ColorDialog1 = CreateComponent<TColorDialog>(this);
  ColorDialog1->SetName(u"ColorDialog1");

  // Creation order decides the docking: the button panel takes the bottom, the tab strip the left,
  // and the right panel the rest. LayoutPages later sizes the client area to fit.
  ButtonPanel = Make<TQdPanel>(this, u"ButtonPanel");
  ButtonPanel->SetAlign(alBottom);
  ButtonPanel->SetBevelOuter(bvNone);
  OptionTabSet = Make<TQdTabSet>(this, u"OptionTabSet");
  OptionTabSet->SetAlign(alLeft);
  OptionTabSet->SetWidth(kTabSetWidth);
  auto* rightPanel = Make<TQdPanel>(this, u"RightPanel");
  rightPanel->SetAlign(alClient);
  rightPanel->SetBevelOuter(bvNone);
  OptionPageControl = Make<TPageControl>(rightPanel, u"OptionPageControl");
  OptionPageControl->SetAlign(alClient);
  CloseButton = Make<TButton>(ButtonPanel, u"CloseButton");
  // The tabs get their captions from the language file. A tab's index is the page index that
  // OptionTabSetTabSelected selects.
  for (int i = 0; i < 5; ++i) OptionTabSet->AddTab(String());

  std::vector<TTabSheet*> sheets;
  for (int i = 1; i <= kPageCount; ++i) {
    auto* sheet = CreateComponent<TTabSheet>(this);
    sheet->SetName(u"TabSheet" + IntToStr(i));
    sheet->SetPageControl(OptionPageControl);
    sheets.push_back(sheet);
  }

  // Tab strip.
  {
    // The colours group is a table. A first row starting with nullptr holds the column headers,
    // and each later row pairs a start and an end colour. Panels 101 to 109 are laid out row by
    // row, so the last row has only the border colour, 109.
    TGroupBox* size = group(sheets[0], 101);
    TLabel* l101 = label(size, 101);
    TQdSpinEdit* s101 = spin(size, 101);
    TLabel* l102 = label(size, 102);
    TQdSpinEdit* s102 = spin(size, 102);
    TGroupBox* colors = group(sheets[0], 102);
    TLabel* l108 = label(colors, 108);
    TLabel* l109 = label(colors, 109);
    TLabel* rows[5];
    for (int i = 0; i < 5; ++i) rows[i] = label(colors, 103 + i);
    TQdPanel* panels[9];
    for (int i = 0; i < 9; ++i) panels[i] = color(colors, 101 + i);
    TButton* b101 = button(colors, 101);
    TGroupBox* files = group(sheets[0], 103);
    TCheckBox* c101 = check(files, 101);
    // A page is a list of columns, a column is a list of groups, and a group is a list of rows. A
    // row whose first cell is a label (or nullptr) puts that cell in the group's label column, and
    // the rest follow it. This page has one column holding three groups.
    FPages.push_back({sheets[0],
                      {{{size, {{l101, s101}, {l102, s102}}},
                        {colors,
                         {{nullptr, l108, l109},
                          {rows[0], panels[0], panels[1]},
                          {rows[1], panels[2], panels[3]},
                          {rows[2], panels[4], panels[5]},
                          {rows[3], panels[6], panels[7]},
                          {rows[4], panels[8]},
                          {b101}}},
                        {files, {{c101}}}}}});
  }
  // List.
  {
    TGroupBox* thumbs = group(sheets[1], 201);
    TCheckBox* c201 = check(thumbs, 201);
    TLabel* l201 = label(thumbs, 201);
    TQdSpinEdit* s201 = spin(thumbs, 201);
    TLabel* l202 = label(thumbs, 202);
    TQdPanel* p201 = color(thumbs, 201);
    TLabel* l203 = label(thumbs, 203);
    TQdSpinEdit* s202 = spin(thumbs, 202);
    TLabel* l204 = label(thumbs, 204);
    TComboBox* cb201 = combo(thumbs, 201);
    TLabel* l205 = label(thumbs, 205);
    TQdPanel* p202 = color(thumbs, 202);
    // Labels are created in one order and placed by the Rows below. Creation order only decides
    // what ChildrenOf returns.
    TGroupBox* colors = group(sheets[1], 202);
    TLabel* l208 = label(colors, 208);
    TLabel* l206 = label(colors, 206);
    TLabel* l207 = label(colors, 207);
    TLabel* l209 = label(colors, 209);
    TLabel* l210 = label(colors, 210);
    TLabel* l211 = label(colors, 211);
    TQdPanel* panels[6];
    for (int i = 0; i < 6; ++i) panels[i] = color(colors, 203 + i);
    TQdSpinEdit* s203 = spin(colors, 203);
    TButton* b201 = button(colors, 201);
    // Two columns here. In the colour table the header row is {nullptr, nullptr, l208}, which
    // leaves the first colour column without a header. The lone {l207} row has no label cell, so
    // it starts at the group's left edge.
    FPages.push_back({sheets[1],
                      {{{thumbs,
                         {{c201}, {l201, s201}, {l202, p201}, {l203, s202}, {l204, cb201}, {l205, p202}}}},
                       {{colors,
                         {{nullptr, nullptr, l208},
                          {l206, panels[0], panels[1]},
                          {l207},
                          {l209, panels[2], panels[3]},
                          {l210, panels[4], panels[5]},
                          {l211, s203},
                          {b201}}}}}});
  }
  // Hex and text views.
  {
    TGroupBox* hex = group(sheets[2], 301);
    TLabel* l301 = label(hex, 301);
    TComboBox* cb301 = combo(hex, 301);
    TLabel* l302 = label(hex, 302);
    TQdSpinEdit* s301 = spin(hex, 301);
    TGroupBox* text = group(sheets[2], 302);
    TLabel* l303 = label(text, 303);
    TQdSpinEdit* s302 = spin(text, 302);
    TLabel* l304 = label(text, 304);
    TQdSpinEdit* s303 = spin(text, 303);
    TCheckBox* checks[4];
    for (int i = 0; i < 4; ++i) checks[i] = check(text, 301 + i);
    TGroupBox* font = group(sheets[2], 303);
    TLabel* l305 = label(font, 305);
    TButton* b302 = button(font, 302);
    TGroupBox* colors = group(sheets[2], 304);
    TLabel* l309 = label(colors, 309);
    TLabel* l314 = label(colors, 314);
    TLabel* l306 = label(colors, 306);
    TLabel* l307 = label(colors, 307);
    TLabel* l308 = label(colors, 308);
    TLabel* l315 = label(colors, 315);
    TLabel* l313 = label(colors, 313);
    TLabel* l311 = label(colors, 311);
    TLabel* l310 = label(colors, 310);
    TLabel* l312 = label(colors, 312);
    TQdPanel* panels[11];
    for (int i = 0; i < 11; ++i) panels[i] = color(colors, 301 + i);
    TButton* b301 = button(colors, 301);
    // Panels 301 to 311 sit in the rows below in tag order. The first three rows pair a background
    // with a font colour, and the rest hold one colour each.
    FPages.push_back({sheets[2],
                      {{{hex, {{l301, cb301}, {l302, s301}}},
                        {text, {{l303, s302}, {l304, s303}, {checks[0]}, {checks[1]}, {checks[2]}, {checks[3]}}},
                        {font, {{l305}, {b302}}}},
                       {{colors,
                         {{nullptr, nullptr, l309},
                          {l314, panels[0], panels[1]},
                          {l306, panels[2], panels[3]},
                          {l307, panels[4], panels[5]},
                          {l308, panels[6]},
                          {l315},
                          {l313, panels[7]},
                          {l311, panels[8]},
                          {l310, panels[9]},
                          {l312, panels[10]},
                          {b301}}}}}});
  }
  // Image view.
  {
    TGroupBox* frame = group(sheets[3], 401);
    TCheckBox* c401 = check(frame, 401);
    TLabel* l401 = label(frame, 401);
    TQdPanel* p401 = color(frame, 401);
    TGroupBox* loupe = group(sheets[3], 402);
    TLabel* l403 = label(loupe, 403);
    TQdSpinEdit* s401 = spin(loupe, 401);
    TLabel* l404 = label(loupe, 404);
    TQdSpinEdit* s402 = spin(loupe, 402);
    TLabel* l405 = label(loupe, 405);
    TQdSpinEdit* s403 = spin(loupe, 403);
    TCheckBox* c402 = check(loupe, 402);
    TLabel* l402 = label(loupe, 402);
    TQdPanel* p402 = color(loupe, 402);
    TButton* b401 = button(loupe, 401);
    TGroupBox* enlarge = group(sheets[3], 403);
    TCheckBox* c403 = check(enlarge, 403);
    TCheckBox* c404 = check(enlarge, 404);
    TGroupBox* fit = group(sheets[3], 404);
    // The rows start with radio buttons instead of labels, so this group has no label column.
    // RadioButton 401+k stands for scaling type k.
    std::vector<std::vector<TControl*>> fitRows;
    for (int i = 0; i < 5; ++i)
      fitRows.push_back({Make<TRadioButton>(fit, u"RadioButton", 401 + i)});
    // The custom rate spin sits beside the fifth radio button, and SetupRadioButtons enables it
    // only while that button is checked.
    fitRows.back().push_back(spin(fit, 404));
    FPages.push_back({sheets[3],
                      {{{frame, {{c401}, {l401, p401}}},
                        {loupe, {{l403, s401}, {l404, s402}, {l405, s403}, {c402}, {l402, p402}, {b401}}}},
                       {{fit, fitRows}, {enlarge, {{c403}, {c404}}}}}});
  }
  // External programs.
  {
    // Editor kind k gets Edit(501+2k) with browse Button(501+k), Label(501+2k) with Edit(502+2k),
    // a hint row indented by the label column, and CheckBox(501+k). These are the names
    // EditorParams and SelectProgramButtonClick look up.
    std::vector<TGroupDef> groups;
    for (int kind = 0; kind < 3; ++kind) {
      TGroupBox* box = group(sheets[4], 501 + kind);
      TQdEdit* path = edit(box, 501 + 2 * kind);
      TButton* browse = button(box, 501 + kind);
      TLabel* optionLabel = label(box, 501 + 2 * kind);
      TQdEdit* option = edit(box, 502 + 2 * kind);
      TLabel* hint = label(box, 502 + 2 * kind);
      TCheckBox* drop = check(box, 501 + kind);
      // The path row starts with an edit, not a label, so the path begins at the left margin and
      // stretches up to the browse button.
      groups.push_back({box, {{path, browse}, {optionLabel, option}, {nullptr, hint}, {drop}}});
    }
    FPages.push_back({sheets[4], {groups}});
  }

  OptionTabSet->OnTabSelected = [this](TComponent*, TQdTab* tab, bool selected) {
    OptionTabSetTabSelected(tab, selected);
  };
  CloseButton->OnClick = [this](TComponent*) { Close(); };
  // Check boxes run their handlers whenever they change, also while the dialog fills.
  for (const TPageDef& page : FPages)
    for (const auto& column : page.Columns)
      for (const TGroupDef& group : column)
        for (TCheckBox* box : ChildrenOf<TCheckBox>(*group.Box)) {
          // Radio buttons come back from ChildrenOf<TCheckBox> too, and they get RadioButtonClick
          // in SetupRadioButtons instead.
          if (dynamic_cast<TRadioButton*>(box)) continue;
          box->OnClick = [this, box](TComponent*) { CheckBoxClick(*box); };
        }
  // The browse buttons 501 to 503 are wired in FormShow, where their tags are also set.
  Control<TButton>(u"Button101")->OnClick = [this](TComponent*) { Button101Click(); };
  Control<TButton>(u"Button201")->OnClick = [this](TComponent*) { Button201Click(); };
  Control<TButton>(u"Button301")->OnClick = [this](TComponent*) { Button301Click(); };
  Control<TButton>(u"Button302")->OnClick = [this](TComponent*) { Button302Click(); };
  Control<TButton>(u"Button401")->OnClick = [this](TComponent*) { Button401Click(); };
}

// ---------------------------------------------------------------------------
// Layout: groups stacked in columns, each group's rows in a label column and the
// controls after it; every size follows the captions in the dialog's font.

namespace {

// Only the path and option edits take the width left in a row; every other cell keeps its own
// width.
bool IsStretching(const TControl* control) { return dynamic_cast<const TQdEdit*>(control) != nullptr; }

bool HasLabelCell(const std::vector<TControl*>& row) {
  // A single-cell row never has a label cell, so a lone label or check box starts at the left
  // margin.
  return row.size() > 1 && (!row[0] || dynamic_cast<TLabel*>(row[0]));
}

}  // namespace

int TOptionForm::CellWidth(const TGroupDef& group, const TControl* control) const {
  // A stretching cell is counted at its minimum width when measuring. An empty cell counts as wide
  // as the group's first colour panel, so a free colour column keeps the table's columns lined up.
  if (control) return IsStretching(control) ? kMinEditWidth : control->Width();
  const std::vector<TQdPanel*> panels = ChildrenOf<TQdPanel>(*group.Box);
  return panels.empty() ? kColorWidth : panels.front()->Width();
}

int TOptionForm::GroupWidth(const TGroupDef& group) const {
  int labelColumn = 0;
  for (const auto& row : group.Rows)
    if (HasLabelCell(row) && row[0]) labelColumn = std::max(labelColumn, row[0]->Width());
  // The group is at least as wide as its own caption plus the side padding.
  int width = MeasureCaption(Font(), group.Box->Caption()).cx + 2 * kPad;
  for (const auto& row : group.Rows) {
    // For example, a row {Label101 60 wide, SpinEdit101} needs 60 + 8 + 80 = 148, plus 2 × 10
    // padding, giving 168.
    int rowWidth = HasLabelCell(row) ? labelColumn + kGap : 0;
    for (size_t i = HasLabelCell(row) ? 1 : 0; i < row.size(); ++i)
      rowWidth += CellWidth(group, row[i]) + (i + 1 < row.size() ? kGap : 0);
    width = std::max(width, rowWidth + 2 * kPad);
  }
  return width;
}

int TOptionForm::PlaceGroup(const TGroupDef& group, int left, int top, int width) const {
  int labelColumn = 0;
  for (const auto& row : group.Rows)
    if (HasLabelCell(row) && row[0]) labelColumn = std::max(labelColumn, row[0]->Width());
  const int inner = width - 2 * kPad;
  // Rows start below the group's caption, measured as one line of text plus 6. Bounds are relative
  // to the group box, which parents the cells.
  int y = MeasureCaption(Font(), u"0").cy + 6;
  for (const auto& row : group.Rows) {
    // The row is as tall as its tallest cell, and each cell is centred vertically in it.
    int height = 0;
    for (TControl* c : row)
      if (c) height = std::max(height, c->Height());
    // An empty cell after the label stands for a colour column left free.
    const bool labelCell = HasLabelCell(row);
    int x = kPad + (labelCell ? labelColumn + kGap : 0);
    const size_t first = labelCell ? 1 : 0;
    if (labelCell && row[0]) row[0]->SetBounds(kPad, y + (height - row[0]->Height()) / 2, row[0]->Width(), row[0]->Height());
    // A lone button sits at the right edge; an edit takes the width the others leave.
    if (row.size() == 1 && dynamic_cast<TButton*>(row[0])) x = kPad + inner - row[0]->Width();
    // The fixed part is the gaps between the cells after the label plus every non-stretching
    // width, empty cells included. For example, in a 400-wide group the row {path, browse} has
    // fixed = 8 + 75 = 83, so the path gets 10 + 380 − 10 − 83 = 297 and the browse button ends at
    // 390, the inner right edge.
    int fixed = static_cast<int>(row.size() - first - 1) * kGap;
    for (size_t i = first; i < row.size(); ++i)
      if (!IsStretching(row[i])) fixed += CellWidth(group, row[i]);
    const int stretch = kPad + inner - x - fixed;
    for (size_t i = first; i < row.size(); ++i) {
      TControl* c = row[i];
      if (!c) {
        x += CellWidth(group, c) + kGap;
        continue;
      }
      const int w = IsStretching(c) ? stretch : c->Width();
      c->SetBounds(x, y + (height - c->Height()) / 2, w, c->Height());
      x += w + kGap;
    }
    y += height + kRowGap;
  }
  // The group ends kPad below its last row. The height is returned so LayoutPages can stack the
  // next group under it.
  const int height = y - kRowGap + kPad;
  group.Box->SetBounds(left, top, width, height);
  return height;
}

// Works in three passes. First, each control gets its natural size from its caption and the font.
// Next, the headers and colour panels of each colour table share one width. Last, each page's
// columns are measured, stretched to the widest page, and filled with placed groups, and the form
// is sized around the result.
void TOptionForm::LayoutPages() {
  // The box height is at least 21, or else one line of text plus 8.
  const int editHeight = std::max(21, MeasureCaption(Font(), u"0").cy + 8);
  for (const TPageDef& page : FPages)
    for (const auto& column : page.Columns)
      for (const TGroupDef& group : column)
        for (const auto& row : group.Rows)
          for (TControl* c : row) {
            if (!c) continue;
            if (auto* button = dynamic_cast<TButton*>(c))
              c->SetBounds(0, 0, std::max(kButtonWidth, button->CaptionWidth() + 16), kButtonHeight);
            else if (auto* box = dynamic_cast<TCheckBox*>(c))
              // The system leaves more room between the box and its text than the
              // measure counts.
              c->SetBounds(0, 0, box->CaptionWidth() + editHeight - 8, editHeight);
            else if (dynamic_cast<TQdSpinEdit*>(c) || dynamic_cast<TComboBox*>(c))
              c->SetBounds(0, 0, kSpinWidth, editHeight);
            else if (dynamic_cast<TQdPanel*>(c))
              c->SetBounds(0, 0, kColorWidth, editHeight);
            else if (IsStretching(c))
              c->SetBounds(0, 0, kMinEditWidth, editHeight);
          }
  // Column headers as wide as the colour panels under them (or the panels as wide as
  // the headers).
  for (const TPageDef& page : FPages)
    for (const auto& column : page.Columns)
      for (const TGroupDef& group : column) {
        // Only colour tables are handled here, meaning groups whose first row starts with an empty
        // cell.
        if (group.Rows.empty() || group.Rows[0].empty() || group.Rows[0][0]) continue;
        // Measured again: a new language may have given longer headers.
        for (size_t i = 1; i < group.Rows[0].size(); ++i)
          if (auto* header = static_cast<TLabel*>(group.Rows[0][i])) header->SetAutoSize(true);
        // For example, headers 40 and 56 wide give a cell width of 56. Every header and every
        // colour panel in that group then gets width 56, overriding the kColorWidth set above.
        int cell = kColorWidth;
        for (size_t i = 1; i < group.Rows[0].size(); ++i)
          if (group.Rows[0][i]) cell = std::max(cell, group.Rows[0][i]->Width());
        for (size_t i = 1; i < group.Rows[0].size(); ++i) {
          auto* header = static_cast<TLabel*>(group.Rows[0][i]);
          if (!header) continue;
          header->SetAutoSize(false);
          header->SetWidth(cell);
        }
        for (TQdPanel* panel : ChildrenOf<TQdPanel>(*group.Box)) panel->SetWidth(cell);
      }

  // A page's width is kMargin plus each column's widest group plus kMargin, and pageWidth is the
  // widest page.
  int pageWidth = 0, pageHeight = 0;
  std::vector<std::vector<int>> columnWidths;
  for (const TPageDef& page : FPages) {
    std::vector<int> widths;
    int total = kMargin;
    for (const auto& column : page.Columns) {
      int width = 0;
      for (const TGroupDef& group : column) width = std::max(width, GroupWidth(group));
      widths.push_back(width);
      total += width + kMargin;
    }
    columnWidths.push_back(widths);
    pageWidth = std::max(pageWidth, total);
  }
  for (size_t p = 0; p < FPages.size(); ++p) {
    const TPageDef& page = FPages[p];
    std::vector<int>& widths = columnWidths[p];
    // The last column takes what the widest page leaves.
    int used = kMargin;
    for (int w : widths) used += w + kMargin;
    // For example, a page 500 wide next to a 620-wide page gets 120 more in its last column. Every
    // page therefore fills the same width, and pageHeight ends up as the tallest column on any
    // page.
    widths.back() += pageWidth - used;
    int x = kMargin;
    for (size_t c = 0; c < page.Columns.size(); ++c) {
      int y = kMargin;
      for (const TGroupDef& group : page.Columns[c]) y += PlaceGroup(group, x, y, widths[c]) + kMargin;
      pageHeight = std::max(pageHeight, y);
      x += widths[c] + kMargin;
    }
  }

  const int closeWidth = std::max(kButtonWidth, CloseButton->CaptionWidth() + 16);
  const int tabWidth = OptionTabSet->Width();
  // The client width is the tab strip plus the widest page, and the Close button sits at the right
  // of the bottom panel.
  const int clientWidth = tabWidth + pageWidth;
  const int panelHeight = kButtonHeight + 2 * kMargin;
  ButtonPanel->SetHeight(panelHeight);
  CloseButton->SetBounds(clientWidth - kMargin - closeWidth, kMargin, closeWidth, kButtonHeight);
  SetClientSize(clientWidth, pageHeight + panelHeight);
}

// ---------------------------------------------------------------------------
// Life

void TOptionForm::FormShow() {
  // The font comes first because every size in LayoutPages is measured in it.
  // ApplyLangToOptionForm then sets the captions those sizes follow.
  SetFont(Screen().MenuFont());
  SetDoubleBuffered(true);
  SetBorderStyle(bsDialog);
  ApplyLangToOptionForm(*this, LangFileName);

  // The strip first: the pages take the width it leaves.
  OptionTabSet->SetAllowDragTab(false);
  OptionTabSet->SetShowFocus(false);
  TTabOptions& tabs = OptionTabSet->TabOptions();
  tabs.SetTabPosition(tpLeft);
  const int ppi = Screen().PixelsPerInch();
  // 130 × 28 at 96 pixels per inch, scaled to the screen. For example, at 144 it becomes 195 × 42.
  tabs.SetTabWidth(static_cast<int>(std::nearbyint(130.0 * ppi / 96.0)));
  tabs.SetTabHeight(static_cast<int>(std::nearbyint(28.0 * ppi / 96.0)));
  tabs.AdjustDefaultColors(VisualStylesEnabled(), GetWindowsVersion().Major);
  // Layout happens here and not in LanguageApplied, which skips it while FIsInitializing is set.
  LayoutPages();

  // Centred on the main window until the settings file gives a place; on the screen either way.
  CentreWithinWorkArea(FTargets.Window);
  TOptionFormSettings settings;
  // The centred place is the default that LoadOptionFormSettings replaces when the file has one.
  // MoveWithinWorkArea then keeps the result on screen.
  settings.Left = Left();
  settings.Top = Top();
  const bool read = LoadOptionFormSettings(settings);
  MoveWithinWorkArea(settings.Left, settings.Top);
  OptionPageControl->SetActivePageIndex(settings.ActivePageIndex);
  for (int kind = 0; kind < kEditorKindCount; ++kind) {
    Control<TQdEdit>(u"Edit" + IntToStr(501 + 2 * kind))->SetText(settings.Editors[kind].Path);
    Control<TQdEdit>(u"Edit" + IntToStr(502 + 2 * kind))->SetText(settings.Editors[kind].Option);
    Control<TCheckBox>(u"CheckBox" + IntToStr(501 + kind))->SetChecked(settings.Editors[kind].OpenByDrop);
  }
  FShownUnread.reset();
  // Only when nothing was read are the values as first shown kept. They go to
  // SaveOptionFormSettings next to the current values on destroy.
  if (!read) FShownUnread = StoredSettings();

  for (const char16_t* name : {u"RightPanel", u"ButtonPanel"}) Control<TQdPanel>(name)->SetCaption(String());
  CloseButton->SetCancel(true);
  OptionTabSet->SetTabIndex(OptionPageControl->ActivePageIndex());

  // The groups page by page.
  QdTextView::TViewOptions& text = FTargets.TextView.ViewOptions();
  QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  for (const TPageDef& page : FPages)
    for (const auto& column : page.Columns)
      for (const TGroupDef& group : column) {
        TGroupBox& box = *group.Box;
        // These setups run on each group, and each setup finds only its own kind of control there.
        SetupSpinEdits(box);
        SetupColorPanels(box);
        SetupComboBoxes(box);
      }
  Control<TCheckBox>(u"CheckBox101")->SetChecked(FHost.OpenDroppedFileInNewTab());
  Control<TCheckBox>(u"CheckBox201")->SetChecked(FHost.ThumbShowFrame());
  Control<TCheckBox>(u"CheckBox301")->SetChecked(text.ShowHalfSpaceChar());
  Control<TCheckBox>(u"CheckBox302")->SetChecked(text.ShowFullSpaceChar());
  Control<TCheckBox>(u"CheckBox303")->SetChecked(text.ShowTabChar());
  Control<TCheckBox>(u"CheckBox304")->SetChecked(text.ShowLineBreakChar());
  Control<TCheckBox>(u"CheckBox401")->SetChecked(image.ShowFrame());
  Control<TCheckBox>(u"CheckBox402")->SetChecked(image.LoupeShowFrame());
  Control<TCheckBox>(u"CheckBox403")->SetChecked(image.InterpolateAtEnlarge());
  Control<TCheckBox>(u"CheckBox404")->SetChecked(image.AllowEnlargeAtFitting());
  // Runs after CheckBox404 so the fit state is final. RadioButtonClick returns early until
  // initialising ends, which is why SetupRadioButtons enables the rate spin itself.
  SetupRadioButtons(*Control<TGroupBox>(u"GroupBox404"));
  for (int tag = 501; tag <= 503; ++tag) {
    TButton* browse = Control<TButton>(u"Button" + IntToStr(tag));
    // The tag is set explicitly because SelectProgramButtonClick derives the editor kind from it.
    browse->SetTag(tag);
    browse->OnClick = [this, browse](TComponent*) { SelectProgramButtonClick(*browse); };
  }
  // The font chosen here goes to the hex and text views.
  FontDialog1->SetFixedPitchOnly(true);
  SetActiveControl(CloseButton);
  // From here on every handler writes user changes into the targets.
  FIsInitializing = false;
}

void TOptionForm::FormDestroy() {
  // The host saves its own file first, even when the dialog was never shown.
  FHost.SaveSettingsFile();
  // A dialog never shown has read nothing into its boxes.
  if (!FIsInitializing) SaveOptionFormSettings(StoredSettings(), FShownUnread ? &*FShownUnread : nullptr);
  if (FHookId >= 0) Application().UnhookMainWindow(FHookId);
  FHookId = -1;
  SetEditorParamsProvider({});
  if (OptionForm == this) OptionForm = nullptr;
}

TOptionFormSettings TOptionForm::StoredSettings() const {
  TOptionFormSettings settings;
  settings.Left = Left();
  settings.Top = Top();
  settings.ActivePageIndex = OptionPageControl->ActivePageIndex();
  // The editor values are read from the boxes through EditorParams, the same source the provider
  // gives other code.
  for (int kind = 0; kind < kEditorKindCount; ++kind) settings.Editors[kind] = EditorParams(kind);
  return settings;
}

void TOptionForm::OptionTabSetTabSelected(TQdTab* tab, bool selected) {
  // Deselect events and missing tabs are ignored. The tab's index in the strip is the page index.
  if (!selected || !tab) return;
  OptionPageControl->SetActivePageIndex(OptionTabSet->Tabs().IndexOf(tab));
}

// ---------------------------------------------------------------------------
// Spin edits

void TOptionForm::SetupSpinEdits(TGroupBox& box) {
  for (TQdSpinEdit* spin : ChildrenOf<TQdSpinEdit>(box)) {
    spin->SetTag(GetTagFromName(*spin));
    // OnChange is detached while the range and value are set, so filling the spin does not write
    // the value back to its target.
    spin->OnChange = nullptr;
    InitSpinEdit(*spin);
    spin->OnChange = [this, spin](TComponent*) { SpinEditChange(*spin); };
  }
}

// Each tag gets a range, step, decimals and the target's current value. Only 403 and 404 are
// fractional, with 1 and 2 decimals. An unknown tag leaves the spin untouched.
void TOptionForm::InitSpinEdit(TQdSpinEdit& spin) {
  const TTabOptions& tabs = FTargets.TabSet.TabOptions();
  const QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  struct TLimits {
    double Min, Max, Step;
    int Decimals;
    double Value;
  };
  TLimits limits{};
  switch (spin.Tag()) {
    case 101: limits = {100, 200, 1, 0, double(tabs.TabWidth())}; break;
    case 102: limits = {26, 52, 1, 0, double(tabs.TabHeight())}; break;
    case 201: limits = {1, 5, 1, 0, double(FTargets.Thumbnailer.FrameWidth)}; break;
    case 202: limits = {16, 320, 1, 0, double(FHost.ThumbThumbnailSize())}; break;
    case 203: limits = {0, 255, 1, 0, double(FTargets.Grid.ViewOptions().SelectedColorAlphaBlendValue())}; break;
    case 301: limits = {15, 30, 1, 0, double(FTargets.BinaryView.ViewOptions().LineHeight())}; break;
    case 302: limits = {60, 120, 1, 0, double(FTargets.TextView.ViewOptions().ColumnCount())}; break;
    case 303: limits = {15, 30, 1, 0, double(FTargets.TextView.ViewOptions().LineHeight())}; break;
    case 401: limits = {100, 400, 1, 0, double(image.LoupeWidth())}; break;
    case 402: limits = {100, 400, 1, 0, double(image.LoupeHeight())}; break;
    case 403: limits = {1.0, 20.0, 0.1, 1, image.LoupeScalingRate()}; break;
    // The custom rate may reach 8.0 only when enlarging at fitting is allowed, and 1.0 otherwise.
    // CheckBox404Click changes this maximum later.
    case 404: limits = {0.01, image.AllowEnlargeAtFitting() ? 8.0 : 1.0, 0.01, 2, image.CustomRate()}; break;
    default: return;
  }
  spin.SetValueKind(limits.Decimals > 0 ? vkFloat : vkInt);
  spin.SetDecimalPlaces(static_cast<uint8_t>(limits.Decimals));
  spin.SetIncrement(limits.Step);
  spin.SetMinValue(limits.Min);
  spin.SetMaxValue(limits.Max);
  spin.SetValue(limits.Value);
}

void TOptionForm::SpinEditChange(TQdSpinEdit& spin) {
  const double value = SpinNumberToFloat(spin.Value());
  // Values outside the range are ignored. For example, typing "1" toward a loupe width of 150
  // writes nothing until the text reaches 100 or more.
  if (value < spin.MinValue() || value > spin.MaxValue()) return;
  // Integer options take the rounded value, while 403 and 404 use the raw one: a loupe rate of 2.5
  // stays 2.5.
  const int whole = static_cast<int>(std::lround(value));
  QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  switch (spin.Tag()) {
    case 101: FTargets.TabSet.TabOptions().SetTabWidth(whole); break;
    case 102: FTargets.TabSet.TabOptions().SetTabHeight(whole); break;
    case 201:
      // The thumbnailer's fields change only inside the host's ChangeThumbnailSettings, the same
      // way Button201Click changes them.
      FHost.ChangeThumbnailSettings([&] { FTargets.Thumbnailer.FrameWidth = whole; });
      break;
    case 202:
      FHost.SetThumbThumbnailSize(whole);
      FHost.RemakeThumbnails();
      break;
    case 203:
      // The range check above keeps the value within 0 to 255, so it fits the byte.
      FTargets.Grid.ViewOptions().SetSelectedColorAlphaBlendValue(static_cast<uint8_t>(whole));
      RepaintGrid();
      break;
    case 301: FTargets.BinaryView.ViewOptions().SetLineHeight(whole); break;
    case 302: FTargets.TextView.ViewOptions().SetColumnCount(whole); break;
    case 303: FTargets.TextView.ViewOptions().SetLineHeight(whole); break;
    case 401: image.SetLoupeWidth(whole); RepaintImageView(); break;
    case 402: image.SetLoupeHeight(whole); RepaintImageView(); break;
    case 403: image.SetLoupeScalingRate(value); RepaintImageView(); break;
    case 404: image.SetCustomRate(value); RepaintImageView(); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Colour panels

void TOptionForm::SetupColorPanels(TGroupBox& box) {
  for (TQdPanel* panel : ChildrenOf<TQdPanel>(box)) {
    // With the caption cleared and the parent background off, the panel shows only its own colour.
    // OnClick is detached while that colour is filled in.
    panel->SetCaption(String());
    panel->SetParentBackground(false);
    panel->SetTag(GetTagFromName(*panel));
    panel->OnClick = nullptr;
    InitColorPanel(*panel);
    panel->OnClick = [this, panel](TComponent*) { ColorPanelClick(*panel); };
  }
}

void TOptionForm::InitColorPanel(TQdPanel& panel) {
  // A panel whose name gives no tag keeps its colour.
  if (panel.Tag() > 0) panel.SetColor(ColorOption(panel.Tag()));
}

void TOptionForm::RefreshColorPanels(TGroupBox& box) {
  for (TQdPanel* panel : ChildrenOf<TQdPanel>(box)) InitColorPanel(*panel);
}

// Uses the same tags as SetColorOption. For 301 to 307, the hex view's value is read even though
// SetColorOption writes the text view too.
TColor TOptionForm::ColorOption(int tag) const {
  const TTabOptions& tabs = FTargets.TabSet.TabOptions();
  const QdGrid::TViewOptions& grid = FTargets.Grid.ViewOptions();
  const QdBinaryView::TViewOptions& hex = FTargets.BinaryView.ViewOptions();
  const QdTextView::TViewOptions& text = FTargets.TextView.ViewOptions();
  const QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  switch (tag) {
    case 101: return tabs.BarStartColor();
    case 102: return tabs.BarEndColor();
    case 103: return tabs.ActiveStartColor();
    case 104: return tabs.ActiveEndColor();
    case 105: return tabs.InactiveStartColor();
    case 106: return tabs.InactiveEndColor();
    case 107: return tabs.HotStartColor();
    case 108: return tabs.HotEndColor();
    case 109: return tabs.BorderColor();
    case 201: return FTargets.Thumbnailer.FrameTopColor;
    case 202: return FHost.ThumbBackgroundColor();
    case 203: return FTargets.Grid.Color();
    case 204: return FTargets.Grid.Font().Color();
    case 205: return grid.SelectedColor();
    case 206: return grid.SelectedFontColor();
    case 207: return grid.InactiveSelectedColor();
    case 208: return grid.InactiveSelectedFontColor();
    case 301: return hex.FixedBackgroundColor();
    case 302: return hex.FixedFontColor();
    case 303: return FTargets.BinaryView.Color();
    case 304: return FTargets.BinaryView.Font().Color();
    case 305: return hex.SelectedBackgroundColor();
    case 306: return hex.SelectedFontColor();
    case 307: return hex.UnderLineColor();
    case 308: return text.SpecialCharColor();
    case 309: return text.MailAddressFontColor();
    case 310: return text.UrlFontColor();
    case 311: return text.QuotedLineFontColor();
    case 401: return image.FrameTopColor();
    case 402: return image.LoupeFrameColor();
    default: return clBtnFace;
  }
}

// Tags 301 to 307 write both the hex and text views, so the two views share those colours. A
// single frame panel (201, 401) sets both the top and bottom colours.
void TOptionForm::SetColorOption(int tag, TColor color) {
  TTabOptions& tabs = FTargets.TabSet.TabOptions();
  QdGrid::TViewOptions& grid = FTargets.Grid.ViewOptions();
  QdBinaryView::TViewOptions& hex = FTargets.BinaryView.ViewOptions();
  QdTextView::TViewOptions& text = FTargets.TextView.ViewOptions();
  QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  switch (tag) {
    case 101: tabs.SetBarStartColor(color); break;
    case 102: tabs.SetBarEndColor(color); break;
    case 103: tabs.SetActiveStartColor(color); break;
    case 104: tabs.SetActiveEndColor(color); break;
    case 105: tabs.SetInactiveStartColor(color); break;
    case 106: tabs.SetInactiveEndColor(color); break;
    case 107: tabs.SetHotStartColor(color); break;
    case 108: tabs.SetHotEndColor(color); break;
    case 109: tabs.SetBorderColor(color); break;
    case 201:
      FHost.ChangeThumbnailSettings([&] {
        FTargets.Thumbnailer.FrameTopColor = color;
        FTargets.Thumbnailer.FrameBottomColor = color;
      });
      break;
    case 202: FHost.SetThumbBackgroundColor(color); break;
    case 203: FTargets.Grid.SetColor(color); break;
    case 204: FTargets.Grid.Font().SetColor(color); break;
    case 205: grid.SetSelectedColor(color); break;
    case 206: grid.SetSelectedFontColor(color); break;
    case 207: grid.SetInactiveSelectedColor(color); break;
    case 208: grid.SetInactiveSelectedFontColor(color); break;
    case 301:
      hex.SetFixedBackgroundColor(color);
      text.SetFixedBackgroundColor(color);
      break;
    case 302:
      hex.SetFixedFontColor(color);
      text.SetFixedFontColor(color);
      break;
    case 303:
      FTargets.BinaryView.SetColor(color);
      FTargets.TextView.SetColor(color);
      break;
    case 304:
      FTargets.BinaryView.Font().SetColor(color);
      FTargets.TextView.Font().SetColor(color);
      break;
    case 305:
      hex.SetSelectedBackgroundColor(color);
      text.SetSelectedBackgroundColor(color);
      break;
    case 306:
      hex.SetSelectedFontColor(color);
      text.SetSelectedFontColor(color);
      break;
    case 307:
      hex.SetUnderLineColor(color);
      text.SetUnderLineColor(color);
      break;
    case 308: text.SetSpecialCharColor(color); break;
    case 309: text.SetMailAddressFontColor(color); break;
    case 310: text.SetUrlFontColor(color); break;
    case 311: text.SetQuotedLineFontColor(color); break;
    case 401:
      image.SetFrameTopColor(color);
      image.SetFrameBottomColor(color);
      break;
    case 402: image.SetLoupeFrameColor(color); break;
    // An unknown tag returns before any repaint.
    default: return;
  }
  // The repaint follows the tag's range. Tag 201 matches none of these ranges, and its change goes
  // through ChangeThumbnailSettings instead.
  if (tag >= 101 && tag <= 109)
    RepaintTabStrip();
  else if (tag == 202)
    FHost.RemakeThumbnails();
  else if (tag >= 203 && tag <= 208)
    RepaintGrid();
  else if (tag >= 301 && tag <= 311)
    RepaintViews();
  else if (tag == 401 || tag == 402)
    RepaintImageView();
}

void TOptionForm::PrepareColorDialog(TColor color) {
  // The current colour goes into the dialog's first custom slot as six hex digits of its RGB
  // value. ColorToRGB turns system colours such as clBtnFace into a plain RGB value first.
  ColorDialog1->SetCustomColors({u"ColorA=" + IntToHex(static_cast<uint32_t>(ColorToRGB(color)), 6)});
  ColorDialog1->SetColor(color);
}

void TOptionForm::ColorPanelClick(TQdPanel& panel) {
  PrepareColorDialog(panel.Color());
  // On cancel, neither the panel nor the target changes.
  if (!ColorDialog1->Execute(Handle())) return;
  panel.SetColor(ColorDialog1->Color());
  SetColorOption(panel.Tag(), ColorDialog1->Color());
}

// ---------------------------------------------------------------------------
// Combo boxes and radio buttons

void TOptionForm::SetupComboBoxes(TGroupBox& box) {
  for (TComboBox* combo : ChildrenOf<TComboBox>(box)) {
    combo->SetTag(GetTagFromName(*combo));
    combo->OnChange = nullptr;
    InitComboBox(*combo);
    combo->OnChange = [this, combo](TComponent*) { ComboBoxChange(*combo); };
  }
}

void TOptionForm::InitComboBox(TComboBox& combo) {
  // The list is cleared first because the setup runs on each showing.
  combo.Clear();
  if (combo.Tag() == 201) {
    for (const char16_t* item : {u"16", u"32", u"48"}) combo.AddItem(item);
    // A size the list does not hold (the settings file allows 256) selects nothing.
    const int size = FHost.ThumbIconSize();
    // The item index is size/16 − 1. For example, 48 gives 2, and ComboBoxChange maps index 2 back
    // to 48.
    combo.SetItemIndex(size == 16 || size == 32 || size == 48 ? size / 16 - 1 : -1);
  } else if (combo.Tag() == 301) {
    for (const char16_t* item : {u"1", u"2", u"4", u"8", u"16"}) combo.AddItem(item);
    // The byte group's value is used directly as the item index, so the list order 1, 2, 4, 8, 16
    // follows the order of its values.
    combo.SetItemIndex(FTargets.BinaryView.ViewOptions().ByteGroup());
  }
}

void TOptionForm::ComboBoxChange(TComboBox& combo) {
  const int index = combo.ItemIndex();
  // An empty selection changes nothing.
  if (index < 0) return;
  if (combo.Tag() == 201) {
    FHost.SetThumbIconSize((index + 1) * 16);
    FHost.RemakeThumbnails();
  } else if (combo.Tag() == 301) {
    FTargets.BinaryView.ViewOptions().SetByteGroup(static_cast<TQdByteGroup>(index));
  }
}

void TOptionForm::SetupRadioButtons(TGroupBox& box) {
  const int current = FTargets.ImageView.ViewOptions().ScalingType();
  for (TRadioButton* radio : ChildrenOf<TRadioButton>(box)) {
    radio->SetTag(GetTagFromName(*radio));
    radio->OnClick = [this, radio](TComponent*) { RadioButtonClick(*radio); };
    // The button numbered 401 plus the current scaling type gets checked. For example, type 4
    // checks RadioButton405, which enables SpinEdit404 just below.
    if (radio->Tag() == 401 + current) radio->SetChecked(true);
  }
  Control<TQdSpinEdit>(u"SpinEdit404")->SetEnabled(Control<TRadioButton>(u"RadioButton405")->Checked());
}

void TOptionForm::RadioButtonClick(TRadioButton& button) {
  if (FIsInitializing) return;
  const int tag = button.Tag();
  // Only the checked button writes a scaling type, which is its tag minus 401.
  if (tag >= 401 && tag <= 405 && button.Checked())
    FTargets.ImageView.ViewOptions().SetScalingType(static_cast<TQdScalingType>(tag - 401));
  Control<TQdSpinEdit>(u"SpinEdit404")->SetEnabled(Control<TRadioButton>(u"RadioButton405")->Checked());
}

// ---------------------------------------------------------------------------
// Check boxes and buttons

void TOptionForm::CheckBoxClick(TCheckBox& box) {
  const bool checked = box.Checked();
  QdTextView::TViewOptions& text = FTargets.TextView.ViewOptions();
  QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  // The tag is read from the name on each click.
  switch (GetTagFromName(box)) {
    case 101: FHost.SetOpenDroppedFileInNewTab(checked); break;
    case 201:
      FHost.SetThumbShowFrame(checked);
      FHost.RemakeThumbnails();
      break;
    case 301: text.SetShowHalfSpaceChar(checked); break;
    case 302: text.SetShowFullSpaceChar(checked); break;
    case 303: text.SetShowTabChar(checked); break;
    case 304: text.SetShowLineBreakChar(checked); break;
    case 401: image.SetShowFrame(checked); break;
    case 402: image.SetLoupeShowFrame(checked); break;
    case 403: image.SetInterpolateAtEnlarge(checked); break;
    case 404: CheckBox404Click(); break;
    // The editor check boxes 501 to 503 land here.
    default: break;  // the external programs' flags are read from the box itself
  }
}

void TOptionForm::CheckBox404Click() {
  if (FIsInitializing) return;
  QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  const bool allow = Control<TCheckBox>(u"CheckBox404")->Checked();
  image.SetAllowEnlargeAtFitting(allow);
  TQdSpinEdit* rate = Control<TQdSpinEdit>(u"SpinEdit404");
  // The rate spin's maximum follows the check box, the same way InitSpinEdit sets it.
  rate->SetMaxValue(allow ? 8.0 : 1.0);
  const int mode = image.ScalingType();
  // For the scaling types up to qstToWindow, the host reruns its fit action for that type.
  // Otherwise the image uses the custom rate, which is lowered to 1.0 when enlarging is switched
  // off. For example, a rate of 2.5 becomes 1.0 and the spin shows 1.00.
  if (mode <= qstToWindow) {
    FHost.ActImageSubFitToExecute(mode);
  } else {
    if (!allow && image.CustomRate() > 1.0) image.SetCustomRate(1.0);
    rate->SetValue(image.CustomRate());
  }
}

void TOptionForm::Button101Click() {
  // This is the same default-colour call FormShow makes on the dialog's own strip, here made on
  // the main tab strip. The colour panels then reread the results.
  FTargets.TabSet.TabOptions().AdjustDefaultColors(VisualStylesEnabled(), GetWindowsVersion().Major);
  RefreshColorPanels(*Control<TGroupBox>(u"GroupBox102"));
  RepaintTabStrip();
}

void TOptionForm::Button201Click() {
  // The grid's colour is the icons' background too: it changes before the list's worker
  // starts again.
  FHost.ChangeThumbnailSettings([this] {
    FTargets.Thumbnailer.FrameTopColor = kThumbFrameDefault;
    FTargets.Thumbnailer.FrameBottomColor = kThumbFrameDefault;
    FHost.SetThumbBackgroundColor(kThumbBackgroundDefault);
    FTargets.Grid.SetColor(clWindow);
    FTargets.Grid.Font().SetColor(clWindowText);
    QdGrid::TViewOptions& grid = FTargets.Grid.ViewOptions();
    grid.SetSelectedColor(kSelectedDefault);
    grid.SetSelectedFontColor(clWindow);
    grid.SetInactiveSelectedColor(kInactiveSelectedDefault);
    grid.SetInactiveSelectedFontColor(clWindowText);
    grid.SetSelectedColorAlphaBlendValue(255);
  });
  RefreshColorPanels(*Control<TGroupBox>(u"GroupBox201"));
  RefreshColorPanels(*Control<TGroupBox>(u"GroupBox202"));
  // The alpha spin is refilled with OnChange detached, so showing 255 does not write it back
  // again.
  TQdSpinEdit* alpha = Control<TQdSpinEdit>(u"SpinEdit203");
  alpha->OnChange = nullptr;
  InitSpinEdit(*alpha);
  alpha->OnChange = [this, alpha](TComponent*) { SpinEditChange(*alpha); };
  RepaintGrid();
}

void TOptionForm::Button301Click() {
  // Both views get the same defaults, matching the way SetColorOption writes tags 301 to 307 to
  // both.
  for (TWinControl* view : {static_cast<TWinControl*>(&FTargets.BinaryView),
                            static_cast<TWinControl*>(&FTargets.TextView)}) {
    view->SetColor(clWindow);
    view->Font().SetColor(clWindowText);
  }
  QdBinaryView::TViewOptions& hex = FTargets.BinaryView.ViewOptions();
  QdTextView::TViewOptions& text = FTargets.TextView.ViewOptions();
  hex.SetFixedBackgroundColor(clBtnFace);
  text.SetFixedBackgroundColor(clBtnFace);
  hex.SetFixedFontColor(clWindowText);
  text.SetFixedFontColor(clWindowText);
  hex.SetSelectedBackgroundColor(clWindowText);
  text.SetSelectedBackgroundColor(clWindowText);
  hex.SetSelectedFontColor(clWindow);
  text.SetSelectedFontColor(clWindow);
  hex.SetUnderLineColor(clBtnShadow);
  text.SetUnderLineColor(clBtnShadow);
  text.SetSpecialCharColor(clBtnShadow);
  text.SetMailAddressFontColor(kLinkDefault);
  text.SetUrlFontColor(kLinkDefault);
  text.SetQuotedLineFontColor(clBtnShadow);
  RefreshColorPanels(*Control<TGroupBox>(u"GroupBox304"));
  RepaintViews();
}

void TOptionForm::Button302Click() {
  // The dialog starts from the hex view's font, and the chosen name and size go to both views.
  TFont& hexFont = FTargets.BinaryView.Font();
  FontDialog1->Font().SetName(hexFont.Name());
  FontDialog1->Font().SetSize(hexFont.Size());
  if (!FontDialog1->Execute(Handle())) return;
  const String name = FontDialog1->Font().Name();
  const int size = FontDialog1->Font().Size();
  for (TFont* font : {&FTargets.BinaryView.Font(), &FTargets.TextView.Font()}) {
    font->SetName(name);
    font->SetSize(size);
  }
  UpdateFontLabel();
}

void TOptionForm::Button401Click() {
  // Both frame colours are reset together, since a single panel stands for them.
  QdImageView::TViewOptions& image = FTargets.ImageView.ViewOptions();
  image.SetFrameTopColor(clBtnFace);
  image.SetFrameBottomColor(clBtnFace);
  image.SetLoupeFrameColor(kLoupeFrameDefault);
  RefreshColorPanels(*Control<TGroupBox>(u"GroupBox401"));
  RefreshColorPanels(*Control<TGroupBox>(u"GroupBox402"));
  RepaintImageView();
}

void TOptionForm::LanguageApplied() {
  // Label305's caption from the language file is a format string. It is kept because
  // UpdateFontLabel overwrites the caption with the filled-in text.
  FFontLabelFormat = Control<TLabel>(u"Label305")->Caption();
  UpdateFontLabel();
  // While the dialog fills, its show steps lay it out.
  if (!FIsInitializing) LayoutPages();
}

void TOptionForm::UpdateFontLabel() {
  const TFont& font = FTargets.BinaryView.Font();
  TLabel* label = Control<TLabel>(u"Label305");
  // LangFormat gets both the language file's format and the built-in one, with the font's name and
  // size as the arguments.
  label->SetCaption(LangFormat(FFontLabelFormat, LangDefault(u"OptionForm", u"Label305.Caption"),
                               {font.Name(), font.Size()}));
}

void TOptionForm::SelectProgramButtonClick(TButton& button) {
  // For example, Button502 gives kind 1, whose path is in Edit503.
  const int kind = button.Tag() - 501;
  if (kind < 0 || kind >= kEditorKindCount) return;
  TQdEdit* pathEdit = Control<TQdEdit>(u"Edit" + IntToStr(501 + 2 * kind));
  const String exeDir = FHost.ExeDir();
  String path = pathEdit->Text();
  // When the current path is not an existing file, the dialog starts on "*.exe" in the program's
  // folder.
  if (!FileExists(path)) path = exeDir + u"*.exe";
  TOpenDialog& dialog = FTargets.OpenDialog;
  // The filter from the language file is used, or the built-in one when that is empty.
  const String filter = ExeFilesFilter.empty() ? LangDefault(kLangFilter, u"ExeFilesFilter") : ExeFilesFilter;
  PrepareOpenDialog(dialog, path, exeDir, true, filter);
  dialog.SetOptions(dialog.Options() & ~ofAllowMultiSelect);
  // On cancel, the edit keeps its text.
  if (dialog.Execute(Handle())) pathEdit->SetText(dialog.FileName());
}

// ---------------------------------------------------------------------------
// Targets repainted

void TOptionForm::RepaintTabStrip() { FTargets.TabSet.Invalidate(); }
void TOptionForm::RepaintGrid() { FTargets.Grid.Invalidate(); }
// SetColorOption and Button301Click give both views the same colours, so both are repainted.
void TOptionForm::RepaintViews() {
  FTargets.BinaryView.Invalidate();
  FTargets.TextView.Invalidate();
}
void TOptionForm::RepaintImageView() { FTargets.ImageView.Invalidate(); }

void ShowOptionForm(IOptionFormHost& AHost) {
  // Only one dialog at a time: while one is open, this call does nothing. The dialog is owned by
  // the main window and shown modeless.
  if (OptionForm) return;
  OptionForm = CreateComponent<TOptionForm>(&AHost.OptionTargets().Window, AHost);
  OptionForm->Show();
}
