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
#ifndef GOSSAMIRE_PLATFORM_POSIX_REGISTRY_FILE_H
#define GOSSAMIRE_PLATFORM_POSIX_REGISTRY_FILE_H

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
  struct Line {
    std::string Text;  // one line, or several joined by '\n' for a continued value
    LineKind Kind = LineKind::Other;
    std::string Key;   // Section: the key; Value: the key of its section
    std::string Name;  // Value: the value's name
    bool Deleted = false;  // Value: "Name"=- removes the value
    RegistryValue Data;
  };

  void AddLine(const std::string& text, const std::string& section, bool mayBeHeader);
  int FindValueLine(const std::string& key, const std::string& name) const;
  int LastLineOfKey(const std::string& key) const;

  std::vector<Line> lines_;
  bool crlf_ = false;
};

// The line "Name"=... for a value, in the export format.
std::string FormatRegistryValueLine(const std::string& name, const RegistryValue& value);

#endif
