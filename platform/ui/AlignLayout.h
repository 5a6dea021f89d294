#pragma once
// The arithmetic of Align: controls stacked along the edges of their parent's client
// area (top, bottom, left, right, in that order) and one filling what remains.
#include <vector>

#include "platform/base/Geometry.h"

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TAlignItem {
  TAlign Align = alNone;
  TRect Bounds;  // the current bounds going in, the aligned ones coming out
};

// Aligns the items within client. Items of one alignment keep the order of their current
// position (top-aligned ones by their top, bottom-aligned ones by their bottom from the
// bottom up, and so on); items at the same place keep the order they are given in.
// alTop and alBottom keep their height, alLeft and alRight their width. Sizes never go
// below zero. alNone items are left alone.
void AlignItems(const TRect& client, std::vector<TAlignItem>& items);
