// The text of a registry store file in the registry editor's export format:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Marrowfen\Gossamire]
//   "BFlySize"=dword:00000046
//   "BGPath"="C:\\WINDOWS\\Web\\Wallpaper\\"
//
// Every line is kept as it was read, those it cannot make sense of included,
// so that writing the file back changes only the values that were set.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SETTINGS_REGISTRY_FILE_H
#define GOSSAMIRE_PLATFORM_POSIX_SETTINGS_REGISTRY_FILE_H

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t RegistryTypeString = 1;  // REG_SZ
constexpr uint32_t RegistryTypeBinary = 3;  // REG_BINARY
constexpr uint32_t RegistryTypeDword = 4;   // REG_DWORD

struct RegistryValue {
  uint32_t Type = 0;
  std::string Data;  // the value's bytes; a string's without a terminating zero
};

class RegistryFile {
 public:
  // Takes the whole text of a file; never fails: lines that are no header,
  // section or well-formed value are kept but mean nothing.
  void Parse(const std::string& text);
  // The text to write: the lines as read, with set values replaced or added.
  std::string Format() const;

  // True when a section names the key (full path, any letter case).
  bool HasKey(const std::string& key) const;
  // The value's last well-formed setting in the key's sections.
  bool FindValue(const std::string& key, const std::string& name, RegistryValue* value) const;
  // Adds an empty section for the key when the file has none.
  void AddKey(const std::string& key);
  // Replaces the value's line, or adds one to the key (adding the key).
  void SetValue(const std::string& key, const std::string& name, const RegistryValue& value);

 private:
  enum class LineKind { Other, Header, Section, Value };
  // A line holds indices rather than copies of its section's key and its
  // value, so that a file of many short lines under a long key costs memory
  // and time in proportion to its size.
  struct Line {
    std::string Text;  // one line, or several joined by '\n' for a continued value
    LineKind Kind = LineKind::Other;
    int32_t Section = -1;  // in sections_: a section line's own, else the one it lies in
    int32_t Value = -1;    // Value: in values_
  };
  struct ValueLine {
    std::string Name;
    bool Deleted = false;  // "Name"=- removes the value
    RegistryValue Data;
  };

  void AddLine(const std::string& text, int32_t section, bool mayBeHeader);
  // Which sections name the key (any letter case), by index in sections_.
  std::vector<bool> SectionsNaming(const std::string& key) const;
  int FindValueLine(const std::vector<bool>& ofKey, const std::string& name) const;
  int LastLineOfKey(const std::vector<bool>& ofKey) const;

  std::vector<Line> lines_;
  std::vector<std::string> sections_;  // the key of every section line, in file order
  std::vector<ValueLine> values_;
  bool crlf_ = false;
};

// The line "Name"=... for a value, in the export format.
std::string FormatRegistryValueLine(const std::string& name, const RegistryValue& value);

#endif
