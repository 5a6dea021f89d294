// Writes the well-formed version blocks of the tests into a folder, as seeds of
// FuzzVersionBlock.
#include <cstdio>
#include <string>

#include "tests/app/formats/VersionBlockBuilder.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  for (int kind = 0; kind < 8; ++kind) {
    const auto fixture = version_test::MakeBlock(kind & 1, kind & 2, kind & 4);
    const std::string name = std::string(argv[1]) + "/block" + std::to_string(kind);
    FILE* file = std::fopen(name.c_str(), "wb");
    if (!file) return 1;
    std::fwrite(fixture.Bytes.data(), 1, fixture.Bytes.size(), file);
    std::fclose(file);
  }
  return 0;
}
