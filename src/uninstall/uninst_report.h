// What a removal run removed, could not remove, and left to the next
// restart: the outcome message names what is left, the log all of it.
#pragma once
#include <vector>

#include "common/types.h"
#include "shell/reg_remove.h"

struct TUnReport {
  std::vector<ustring> urLeft;       // should have gone and is still there
  std::vector<ustring> urLeftWhy;    // why, for each of urLeft by index ("" when the system gave no reason)
  std::vector<ustring> urAtRestart;  // the system deletes these at the next restart
  std::vector<ustring> urRemoved;    // gone by this run
  std::vector<ustring> urKept;       // left on purpose: not the product's, or holding what is not
  // Records what as left, and why.
  void Leave(const ustring& what, const ustring& why = {}) {
    urLeft.push_back(what);
    urLeftWhy.resize(urLeft.size() - 1);
    urLeftWhy.push_back(why);
  }
  // Records what by the result of its removal.
  void Note(TRemoval result, const ustring& what) {
    if (result == TRemoval::Failed) Leave(what);
    if (result == TRemoval::Removed) urRemoved.push_back(what);
    if (result == TRemoval::Kept) urKept.push_back(what);
  }
  bool Clean() const { return urLeft.empty(); }
};
