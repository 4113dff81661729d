// A dialog backend for tests: it keeps the state of every control the logic
// sets, answers the logic's questions from it, counts the shell requests and
// answers the folder browser with a prepared path. The Press*/Choose helpers
// act as the user, changing a control and sending the message the dialog
// manager would send.
#ifndef GOSSAMIRE_TESTS_DIALOG_RECORDING_CONTROLS_H
#define GOSSAMIRE_TESTS_DIALOG_RECORDING_CONTROLS_H

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "dialog/settings_dialog.h"
#include "platform/dialog_controls.h"

class RecordingControls : public DialogControls {
 public:
  struct ScrollBar {
    int Minimum = 0;
    int Maximum = 0;
    int Position = 0;
    int PositionSets = 0;  // SetScrollPos calls
  };

  void SetScrollRange(int id, int minimum, int maximum, bool) override {
    Scrolls[id].Minimum = minimum;
    Scrolls[id].Maximum = maximum;
  }
  void SetScrollPos(int id, int position, bool) override {
    Scrolls[id].Position = position;
    ++Scrolls[id].PositionSets;
  }
  void SetCheck(int id, bool checked) override { Checks[id] = checked; }
  void AddListEntry(int id, const char* text) override { Lists[id].push_back(text ? text : ""); }
  // Like a combo box: an index outside the entries clears the selection.
  void SetListSelection(int id, int index) override {
    const int count = static_cast<int>(Lists[id].size());
    Selections[id] = (index >= 0 && index < count) ? index : -1;
  }
  int ListSelection(int id) override {
    auto found = Selections.find(id);
    return found == Selections.end() ? -1 : found->second;
  }
  void SetText(int id, const char* text) override { Texts[id] = text; }
  void Enable(int id, bool enabled) override { Enabled[id] = enabled; }
  void EndDialog(intptr_t result) override { Ended = result; }
  void OpenHelp() override { ++HelpOpened; }
  void OpenWebPage() override { ++WebOpened; }
  bool BrowseForFolder(char* path) override {
    ++BrowseCount;
    if (!FolderAnswer) return false;
    std::strncpy(path, FolderAnswer->c_str(), DialogPathSize - 1);
    path[DialogPathSize - 1] = '\0';
    return true;
  }

  // The user's side.
  intptr_t Open() { return SettingsDialogProc(*this, DialogInitMessage, 0, 0); }
  intptr_t Command(int id, int notification = 0) {
    return SettingsDialogProc(*this, DialogCommandMessage,
                              static_cast<uintptr_t>(notification) << 16 | static_cast<uint16_t>(id), 0);
  }
  intptr_t Scroll(int id, uint32_t request, uint32_t thumb = 0) {
    return SettingsDialogProc(*this, DialogHScrollMessage, thumb << 16 | request, id);
  }
  intptr_t Choose(int list, int index) {
    Selections[list] = index;
    return Command(list);
  }
  intptr_t ToggleCheck(int id) {
    Checks[id] = !Checks[id];
    return Command(id);
  }
  bool IsEnabled(int id) const {
    auto found = Enabled.find(id);
    return found == Enabled.end() || found->second;
  }

  std::map<int, ScrollBar> Scrolls;
  std::map<int, bool> Checks;
  std::map<int, std::vector<std::string>> Lists;
  std::map<int, int> Selections;
  std::map<int, std::string> Texts;
  std::map<int, bool> Enabled;
  std::optional<intptr_t> Ended;
  int HelpOpened = 0;
  int WebOpened = 0;
  int BrowseCount = 0;
  std::optional<std::string> FolderAnswer;
};

#endif
