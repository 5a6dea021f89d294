// Writes the seeds of FuzzFileList into the folder given: the hand-built list of the
// tests, and a framed payload holding it and an empty list.
#include <cstdio>
#include <string>

#include "app/formats/FileListStream.h"
#include "tests/app/formats/FileListTestBytes.h"

namespace {

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  const std::vector<uint8_t> list = FixtureList({0, 0, 1, 0, 0, 0});
  TFixtureBytes empty;
  empty.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0).U32(2).Utf16(u"C:");
  const std::vector<TFileListBytes> lists = {list, empty.Bytes};
  return Save(dir + "/list.bin", list) && Save(dir + "/payload.bin", BuildFileListManagerStream(lists)) ? 0 : 1;
}
