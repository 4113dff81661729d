// `gossamire --add-to-xscreensaver`: puts Gossamire into the user's own list
// of XScreenSaver display modes (the "programs" resource of ~/.xscreensaver).
// XScreenSaver's user file replaces the system's list, so a new file starts
// from the system's stock list; an existing file only gains one entry, at the
// end of the list, so that the index of a selected mode stays the same.
#ifndef GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_LIST_H
#define GOSSAMIRE_HOSTS_XSCREENSAVER_XSCREENSAVER_LIST_H

#include <string>

// Debian's XScreenSaver keeps its defaults, the stock list among them, here.
constexpr char XScreenSaverSystemDefaults[] = "/etc/X11/app-defaults/XScreenSaver";

// The line a list gains.
constexpr char GossamireProgramsEntry[] = "  GL: \t\t\t\tgossamire --root\t\t\t    \\n";

enum class ListChange { Added, AlreadyListed, Refused };

// The text of a user file with Gossamire in its list, from the file's text
// (exists false: there is none) and the system defaults' text. Only inserts
// bytes. Refused, with the reason in why, for a file it cannot make sense of.
ListChange AddToProgramsText(bool exists, const std::string& userText,
                             const std::string& systemText, std::string* result,
                             std::string* why);

// Called with the user file's name after the new text is written beside it
// and before it is renamed into place (tests change the file there).
using ListHook = void (*)(const std::string& userFile);

// Does it to the file userFile (read without blocking, regular files only,
// replaced whole by a rename that keeps its owner and mode); message says
// what happened, for the user. When the file changed between the reading and
// the rename, it is read again, a few times at most.
ListChange AddToXScreenSaverFile(const std::string& userFile, const std::string& systemFile,
                                 std::string* message, ListHook beforeRename = nullptr);

#endif
