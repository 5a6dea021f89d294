// Writes the seeds of FuzzLang into the folder given: the built-in language file cut into
// pieces of whole sections that fit the fuzzer's input size, and small files whose
// message patterns fit their arguments, or do not, in different ways.
#include <cstdio>
#include <string>
#include <vector>

#include "app/formats/LangTable.h"

namespace {

constexpr size_t kMaxSeedBytes = 16384;

bool Save(const std::string& path, const String& text) {
  std::vector<uint8_t> bytes = {0xFF, 0xFE};
  for (const char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// One pattern of each kind for the keys that take a name, a code, or a face and a size.
struct TVariant {
  const char16_t* Name;
  const char16_t* Code;
  const char16_t* Font;
};
constexpr TVariant kVariants[] = {
    {u"「%s」が見つかりません。", u"エラーコード: %d", u"%s, %d pt"},
    {u"%-40s|", u"%x", u"%s %3d"},
    {u"%d", u"%s", u"%d %s"},
    {u"%s %s", u"%d %d", u"%s %d %d"},
    {u"%.1f", u"%u", u"%s %.2f"},
    {u"100%% %s %", u"%X%%", u"%s%"},
    {u"%999999999s", u"%-999999999d", u"%s %.999999999f"},
    {u"", u"%n", u"%S %D"},
};

String PatternFile(const TVariant& v) {
  String text = String(u"[") + kLangMsg + u"]\r\n";
  for (const char16_t* key : {u"MsgErrorItemNotFound", u"MsgErrorCannotOpenItem", u"MsgErrorCannotProcessItem",
                              u"MsgConfirmOverwriteItem", u"MsgConfirmDeleteItem", u"MsgWarnSameItemExists"})
    text += String(key) + u"=" + v.Name + u"\r\n";
  text += String(u"MsgConfirmOKCancel=") + v.Name + u"\r\nMsgWarnExit=" + v.Code + u"\r\n";
  text += String(u"MsgErrorShowErrorCode=") + v.Code + u"\r\n";
  text += String(u"[OptionForm]\r\nLabel305.Caption=") + v.Font + u"\r\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  bool ok = true;

  // The built-in file in pieces of whole sections (a section larger than a piece alone).
  String piece;
  int pieces = 0;
  const auto flush = [&] {
    if (!piece.empty()) ok = Save(dir + "/builtin-" + std::to_string(pieces++) + ".lang", piece) && ok;
    piece.clear();
  };
  String section;
  const auto addSection = [&] {
    if (2 * (piece.size() + section.size()) + 2 > kMaxSeedBytes) flush();
    piece += section;
    section.clear();
  };
  for (const String& line : DefaultLangFileLines()) {
    if (!line.empty() && line[0] == u'[') addSection();
    section += line + u"\r\n";
  }
  addSection();
  flush();

  int n = 0;
  for (const TVariant& v : kVariants) ok = Save(dir + "/patterns-" + std::to_string(n++) + ".lang", PatternFile(v)) && ok;
  return ok ? 0 : 1;
}
