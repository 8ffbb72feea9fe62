/*
 * Records, in the product's key under HKLM, the folder of an installation that has not finished,
 * and can read or clear that record. The folder is stored and compared with a trailing backslash,
 * so a folder given with or without one matches.
 */
#include "engine/unfinished_mark.h"

#include "catalogue/registry_tables.h"
#include "common/utils.h"
#include "platform/platform.h"
#include "shell/reg_tools.h"

bool MarkUnfinished(const ustring& folder) {
  TRegKey key;
  // If the key cannot be created or opened, nothing is written.
  if (!CreateKey(cHkeyLocalMachine, ProductKey(), key.Out())) return false;
  const bool written = WriteString(key.Get(), cUnfinishedValue, AddBackslash(folder));
  key.Close();  // a refused close is tried once more when the owner goes
  return written;
}

ustring UnfinishedFolder() {
  ustring folder;
  // A missing or unreadable value gives an empty folder.
  if (!ReadRootString(cHkeyLocalMachine, ProductKey(), cUnfinishedValue, folder)) return u"";
  return AddBackslash(folder);
}

bool UnfinishedIn(const ustring& folder) {
  const ustring noted = UnfinishedFolder();
  // An empty value on either side never matches, so with no record, no folder counts as
  // unfinished.
  return !noted.empty() && !folder.empty() && Os().SameNameIgnoringCase(noted, AddBackslash(folder));
}

TRemoval ClearUnfinished() { return DeleteRegValue(cHkeyLocalMachine, ProductKey(), cUnfinishedValue); }

TRemoval ClearUnfinishedWithKey() { return DeleteRegKeyWithLast(cHkeyLocalMachine, ProductKey(), cUnfinishedValue); }
