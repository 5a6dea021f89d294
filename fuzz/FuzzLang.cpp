// libFuzzer target: a language file. Every key reads, and every message pattern formats
// with the arguments the program gives it: a pattern from the file that does not fit
// falls back to the built-in one, which always fits; nothing raises. Seeds and the
// dictionary (UTF-16LE section and key names, directives) are made by scripts/fuzz.sh.
#include <cstddef>
#include <cstdint>

#include "app/formats/LangTable.h"
#include "fuzz/FuzzCheck.h"
#include "platform/base/IniFile.h"

namespace {

// The pattern as the program uses it, or the built-in one when the file's does not fit.
// A joined key follows after an empty line, as in the confirmations and warnings.
void CheckPattern(const TIniFile& ini, const char16_t* section, const char16_t* key,
                  std::initializer_list<FormatArg> args, const char16_t* joined = nullptr) {
  String builtin = LangDefault(section, key);
  CHECK(!builtin.empty());
  String pattern = LangText(ini, section, key);
  if (joined) {
    builtin += u"\r\n\r\n" + LangDefault(section, joined);
    pattern += u"\r\n\r\n" + LangText(ini, section, joined);
  }
  const String shown = LangFormat(pattern, builtin, args);
  // Widths are capped, so the text stays near the pattern's size.
  CHECK(shown.size() <= (pattern.size() + builtin.size() + 64) * 1100);
  // The file's pattern when it fits, else the built-in one.
  String expected;
  try {
    expected = Format(pattern, args);
  } catch (const EConvertError&) {
    expected = Format(builtin, args);
  }
  CHECK(shown == expected);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const TIniFile ini = TIniFile::FromBytes(Data, Size);
  for (const TLangEntry& e : LangEntries()) LangText(ini, e.Section, e.Key);

  const String name = u"C:\\folder\\file.txt";
  for (const char16_t* key : {u"MsgErrorItemNotFound", u"MsgErrorCannotOpenItem", u"MsgErrorCannotProcessItem",
                              u"MsgConfirmOverwriteItem", u"MsgConfirmDeleteItem", u"MsgWarnSameItemExists"})
    CheckPattern(ini, kLangMsg, key, {name});
  CheckPattern(ini, kLangMsg, u"MsgConfirmOverwriteItem", {name}, u"MsgConfirmOKCancel");
  CheckPattern(ini, kLangMsg, u"MsgWarnSameItemExists", {name}, u"MsgWarnExit");
  CheckPattern(ini, kLangMsg, u"MsgErrorShowErrorCode", {-2147483647 - 1});
  CheckPattern(ini, u"OptionForm", u"Label305.Caption", {u"IPAGothic", 10});
  return 0;
}
