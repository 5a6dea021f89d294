#pragma once
// The closed-tab history of the tab strip: one record per closed tab, newest first.
#include <memory>

#include "platform/base/DateTime.h"
#include "platform/base/ObjectList.h"
#include "platform/base/String.h"

// What a closed tab needs to come back.
struct TQdTabInfoItem {
  String Caption;
  int ImageIndex = -1;
  int Tag = 0;
  bool Modified = false;
  int IndexAtClosing = -1;  // where the tab stood when it was closed
  TDateTime ClosedTime = 0;
  // The owner's object of the tab; the history never frees it.
  void* Data = nullptr;
};

// Owns its records (deleting one frees the record, not its Data). Items, Insert, Delete,
// Count and Clear raise EListError for bad indices.
class TQdTabInfoList : public TObjectList<TQdTabInfoItem> {};
