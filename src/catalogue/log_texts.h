// The texts of the two programs' logs that the windows don't show, in
// English and German (pick with text[lang]). The log's labels (command line,
// status and exit code) stay English so that tools can read them; the lines
// a person reads to learn why a run ended are in the run's language.
#pragma once
#include "common/types.h"

// The label of the line that says why the run ended with its exit code.
inline constexpr TLangText cTxLgReason{{u"Reason: ", u"Grund: "}};
// An option on the command line that the program does not know, or whose value it can't take.
inline constexpr TLangText cTxLgIgnored{{u"Option ignored (unknown or not acceptable): ",
                                         u"Option ignoriert (unbekannt oder nicht zulässig): "}};

// --- the setup's reasons where no window text says it ---
inline constexpr TLangText cTxLgRestart{
    {u"Installation completed successfully. A file that was in use is replaced when Windows restarts next.",
     u"Installation erfolgreich beendet. Eine Datei, die in Benutzung war, wird beim nächsten Neustart von "
     u"Windows ersetzt."}};
inline constexpr TLangText cTxLgCancelled{{u"The installation was cancelled.", u"Die Installation wurde abgebrochen."}};
inline constexpr TLangText cTxLgNoUpdate{{u"The installed version cannot be updated by this setup.",
                                          u"Die installierte Version kann mit diesem Setup nicht aktualisiert werden."}};
inline constexpr TLangText cTxLgBadOptions{{u"An option is missing or not acceptable.",
                                            u"Eine Option fehlt oder ist nicht zulässig."}};
inline constexpr TLangText cTxLgNoLicence{{u"The licence was not accepted: the option /E:1 is missing.",
                                           u"Die Lizenz wurde nicht akzeptiert: die Option /E:1 fehlt."}};
// Followed by the refused folder and cTxLgFolderRule (which ends with the programs folder).
inline constexpr TLangText cTxLgFolderRefused{{u"The folder of /P is not acceptable: ",
                                               u"Der Ordner von /P ist nicht zulässig: "}};
inline constexpr TLangText cTxLgFolderRule{{u" (it must be a folder below ", u" (es muss ein Ordner unterhalb von "}};
inline constexpr TLangText cTxLgFolderRuleEnd{{u")", u" sein)"}};
inline constexpr TLangText cTxLgUnexpected{{u"The setup ended before the step could report its result.",
                                            u"Das Setup endete, bevor der Schritt sein Ergebnis melden konnte."}};

// --- the uninstaller's reasons where no message says it ---
inline constexpr TLangText cTxLgUnCancelled{{u"The uninstallation was cancelled.",
                                             u"Die Deinstallation wurde abgebrochen."}};
inline constexpr TLangText cTxLgUnLeft{
    {u"Corvalin could not be removed completely. The items left are listed above; the uninstallation can be "
     u"started again.",
     u"Corvalin konnte nicht vollständig entfernt werden. Die verbliebenen Elemente sind oben aufgeführt; die "
     u"Deinstallation kann erneut gestartet werden."}};
