/*
 * Lays out aligned items in passes, one per alignment, in the fixed order top, bottom, left,
 * right, client. Each pass sorts its items by StackKey and places them in turn, each one cutting
 * its strip from the shared remaining rectangle. Top and bottom strips therefore span the full
 * width, left and right strips only the height left between them, and client items get whatever
 * remains.
 */
#include "platform/ui/AlignLayout.h"

#include <algorithm>

namespace {

// Where an item stands in its stack: the smaller, the nearer to its edge.
int StackKey(const TAlignItem& item) {
  switch (item.Align) {
    case alTop:
      return item.Bounds.Top;
    case alBottom:
      // Negated so that the item nearest the bottom edge sorts first: bottoms 300 and 250 give
      // keys -300 < -250.
      return -item.Bounds.Bottom;
    case alLeft:
      return item.Bounds.Left;
    case alRight:
      return -item.Bounds.Right;
    default:
      return 0;
  }
}

void Place(TAlignItem& item, TRect& rest) {
  TRect& b = item.Bounds;
  // The size comes from the incoming bounds, and an inverted rectangle counts as zero.
  const int width = std::max(0, b.Width());
  const int height = std::max(0, b.Height());
  switch (item.Align) {
    case alTop:
      b = {rest.Left, rest.Top, rest.Right, rest.Top + height};
      // For example, with rest.Top 0 and height 30 the item spans 0 to 30, and rest.Top becomes
      // 30.
      rest.Top += height;
      break;
    case alBottom:
      b = {rest.Left, rest.Bottom - height, rest.Right, rest.Bottom};
      rest.Bottom -= height;
      break;
    case alLeft:
      b = {rest.Left, rest.Top, rest.Left + width, rest.Bottom};
      rest.Left += width;
      break;
    case alRight:
      b = {rest.Right - width, rest.Top, rest.Right, rest.Bottom};
      rest.Right -= width;
      break;
    case alClient:
      // The rest is not reduced here, so several alClient items all get the same rectangle.
      b = rest;
      break;
    case alNone:
      return;
  }
  // A stack taller than the client area pushes the rest past it; keep sizes non-negative.
  b.Right = std::max(b.Right, b.Left);
  // Example: with a client 100 high, two top items of 60 push rest.Top to 120, so a later left
  // item gets Top 120 and Bottom 100, which is clamped to 120.
  b.Bottom = std::max(b.Bottom, b.Top);
}

}  // namespace

void AlignItems(const TRect& client, std::vector<TAlignItem>& items) {
  TRect rest = client;
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<size_t> stack;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].Align == align) stack.push_back(i);
    std::stable_sort(stack.begin(), stack.end(),
                     [&items](size_t a, size_t b) { return StackKey(items[a]) < StackKey(items[b]); });
    for (size_t i : stack) Place(items[i], rest);
  }
}
