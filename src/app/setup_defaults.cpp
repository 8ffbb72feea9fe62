/*
 * Works out the setup's first choices from the install type, then lays the command line's options
 * over them. DefaultChoices sets the overwrite, desktop link and association choices for each hash
 * extension, so it must run before ApplyCmdOptions. ApplyCmdOptions can only switch those flags on
 * and sets the language when /L gave one. For a new installation it takes a /P folder only after
 * FolderBelowProgramFiles accepts it.
 */
#include "app/setup_defaults.h"

#include <array>

#include "app/su_fm_prep.h"
#include "catalogue/hash_exts.h"
#include "common/utils.h"
#include "platform/platform.h"
#include "shell/shortcuts.h"
#include "shell/win_shl_to.h"

bool DefaultOverwrite(std::uint8_t nsInsTyp) { return nsInsTyp == cInsTypUpdate; }

bool DefaultDesktopLink(std::uint8_t nsInsTyp) { return nsInsTyp == cInsTypUpdate && DesktopShortCutExists(); }

bool DefaultAssociation(std::uint8_t nsInsTyp, bool ours, const ustring& owner) {
  // Another program's extension stays with it unless the user ticks the box.
  if (nsInsTyp == cInsTypNew) return owner.empty() || ours;
  return ours;
}

void DefaultChoices(TNewSetup& ns) {
  ns.nsCanOvr = DefaultOverwrite(ns.nsInsTyp);
  ns.nsCutDsk = DefaultDesktopLink(ns.nsInsTyp);
  std::array<bool, cHashExtCount> ours{};
  std::array<ustring, cHashExtCount> owner;
  GetAssocOwners(ours, owner);
  for (std::size_t i = 0; i < cHashExtCount; ++i) ns.nsAssoci[i] = DefaultAssociation(ns.nsInsTyp, ours[i], owner[i]);
}

bool FolderBelowProgramFiles(const ustring& path, ustring& full) {
  full.clear();
  ustring absolute;
  // A path that cannot be resolved, or that is longer than 260 characters once resolved, is
  // refused.
  if (Os().GetFullPathNameW(path, absolute) != cErrSuccess || absolute.size() > 260) return false;
  ustring programs;
  if (!GetSpecialFolder(cCsidlProgramFiles, programs)) return false;
  // Both paths end in a backslash, so "C:\Program Files2\" does not count as below "C:\Program
  // Files\".
  absolute = AddBackslash(absolute);
  programs = AddBackslash(programs);
  // As the file system compares names: "C:\PROGRAMME\" is below "C:\Programme\", and so is "É" below "é".
  if (absolute.size() <= programs.size() || !Os().SameNameIgnoringCase(absolute.substr(0, programs.size()), programs))
    return false;
  // The accepted folder is stored with its trailing backslash.
  full = absolute;
  return true;
}

bool ApplyCmdOptions(const TCmdParams& cp, TNewSetup& ns) {
  // Each option is ORed in, so it can add to a default but never clear one.
  ns.nsEulAgr = ns.nsEulAgr || cp.cpEulAgr;
  ns.nsCutDsk = ns.nsCutDsk || cp.cpDskIco;
  ns.nsCanOvr = ns.nsCanOvr || cp.cpCanOvr;
  if (cp.cpLanGiv) ns.nsLangua = cp.cpSelLan;
  // /P counts only for a new installation; when it is absent or the setup is an update, the
  // options count as accepted.
  if (!cp.cpDirGiv || ns.nsInsTyp != cInsTypNew) return true;
  ustring full;
  // An empty /P, or one outside the programs folder, returns false, and the unattended run then
  // ends with an invalid command line.
  if (cp.cpInsDir.empty() || !FolderBelowProgramFiles(cp.cpInsDir, full)) return false;
  ns.nsInsLoc = full;
  return true;
}
