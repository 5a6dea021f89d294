#include "app/formats/PeerPayload.h"

std::vector<std::span<const uint8_t>> SplitPeerPayload(std::span<const uint8_t> APayload) {
  std::vector<std::span<const uint8_t>> lists;
  // No list is shorter than its header: the count cannot ask for more views than a
  // twentieth of the bytes.
  ForEachFramedList(APayload, [&lists](std::span<const uint8_t> AList) {
    if (AList.size() < kFileListHeaderSize) RaiseFileListError(u"a list is shorter than its header");
    lists.push_back(AList);
  });
  return lists;
}
