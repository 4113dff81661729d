#include "platform/posix/settings/registry_file.h"

#include <algorithm>
#include <cstdio>

namespace {

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = FoldCase(c);
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads a quoted text starting at text[pos] == '"', undoing the \\ and \"
// escapes (a backslash before any other character stands for itself). Moves
// pos past the closing quote; false when there is none.
bool ReadQuoted(const std::string& text, size_t& pos, std::string* out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  out->clear();
  for (size_t i = pos + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      pos = i + 1;
      return true;
    }
    if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
      out->push_back(text[++i]);
    } else {
      out->push_back(c);
    }
  }
  return false;
}

std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

bool IsBlankText(const std::string& text) {
  for (char c : text) {
    if (!IsBlank(c)) return false;
  }
  return true;
}

bool EndsWithBackslash(const std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  return end > 0 && text[end - 1] == '\\';
}

bool RestIsBlank(const std::string& text, size_t pos) {
  for (; pos < text.size(); ++pos) {
    if (!IsBlank(text[pos])) return false;
  }
  return true;
}

// dword:XXXXXXXX, exactly eight hex digits as the registry editor writes
// them: a number cut short by a truncated file is not taken for another.
bool ParseDword(const std::string& text, RegistryValue* value) {
  uint32_t number = 0;
  size_t digits = 0;
  size_t pos = 0;
  for (; pos < text.size() && HexDigit(text[pos]) >= 0; ++pos, ++digits) {
    number = number << 4 | static_cast<uint32_t>(HexDigit(text[pos]));
  }
  if (digits != 8 || !RestIsBlank(text, pos)) return false;
  value->Type = RegistryTypeDword;
  value->Data.assign(4, '\0');
  for (int i = 0; i < 4; ++i) value->Data[i] = static_cast<char>(number >> (8 * i) & 0xff);
  return true;
}

// Comma-separated byte pairs; every line of a continued value but the last
// ends with a backslash.
bool ParseHexBytes(const std::string& text, std::string* bytes) {
  std::string joined;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    std::string part = Trim(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) {
      joined += part;
      break;
    }
    if (part.empty() || part.back() != '\\') return false;
    part.pop_back();
    joined += part;
    start = end + 1;
  }
  bytes->clear();
  if (Trim(joined).empty()) return true;
  size_t pos = 0;
  for (;;) {
    const size_t comma = joined.find(',', pos);
    const std::string pair =
        Trim(joined.substr(pos, comma == std::string::npos ? comma : comma - pos));
    if (pair.size() != 2 || HexDigit(pair[0]) < 0 || HexDigit(pair[1]) < 0) return false;
    bytes->push_back(static_cast<char>(HexDigit(pair[0]) << 4 | HexDigit(pair[1])));
    if (comma == std::string::npos) return true;
    pos = comma + 1;
  }
}

// Splits "Name"=data (or @=data for the default value) into the name and the
// text after '='. False for any other line.
bool SplitValueLine(const std::string& text, std::string* name, std::string* data) {
  size_t pos = 0;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos < text.size() && text[pos] == '@') {
    name->clear();
    ++pos;
  } else if (!ReadQuoted(text, pos, name)) {
    return false;
  }
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  if (pos >= text.size() || text[pos] != '=') return false;
  ++pos;
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  *data = text.substr(pos);
  return true;
}

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size() || FoldCase(text[i]) != prefix[i]) return false;
  }
  return true;
}

// A hex value whose line ends with a backslash goes on in the next line.
bool ContinuesOnNextLine(const std::string& text) {
  std::string name;
  std::string data;
  if (!SplitValueLine(text, &name, &data) || !StartsWithIgnoringCase(data, "hex")) return false;
  const std::string trimmed = Trim(text);
  return !trimmed.empty() && trimmed.back() == '\\';
}

// Whether reading would join the next line to this kept one: a hex value
// whose last line still ends with a backslash (the file ended there).
bool SwallowsNextLine(const std::string& text) {
  const size_t lastBreak = text.rfind('\n');
  if (lastBreak == std::string::npos) return ContinuesOnNextLine(text);
  return EndsWithBackslash(text.substr(lastBreak + 1));
}

// The data of a value line: "text", dword:, hex:, hex(type): or - (deleted).
bool ParseValueData(const std::string& text, RegistryValue* value, bool* deleted) {
  *deleted = false;
  if (Trim(text) == "-") {
    *deleted = true;
    return true;
  }
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    if (!ReadQuoted(text, pos, &value->Data) || !RestIsBlank(text, pos)) return false;
    value->Type = RegistryTypeString;
    return true;
  }
  if (StartsWithIgnoringCase(text, "dword:")) return ParseDword(text.substr(6), value);
  if (StartsWithIgnoringCase(text, "hex:")) {
    value->Type = RegistryTypeBinary;
    return ParseHexBytes(text.substr(4), &value->Data);
  }
  if (StartsWithIgnoringCase(text, "hex(")) {
    const size_t close = text.find("):");
    if (close == std::string::npos || close == 4 || close > 12) return false;
    uint32_t type = 0;
    for (size_t i = 4; i < close; ++i) {
      if (HexDigit(text[i]) < 0) return false;
      type = type << 4 | static_cast<uint32_t>(HexDigit(text[i]));
    }
    value->Type = type;
    return ParseHexBytes(text.substr(close + 2), &value->Data);
  }
  return false;
}

bool IsHeader(const std::string& text) {
  const std::string trimmed = Trim(text);
  return trimmed == "REGEDIT4" || trimmed == "Windows Registry Editor Version 5.00";
}

}  // namespace

std::string FormatRegistryValueLine(const std::string& name, const RegistryValue& value) {
  std::string line = name.empty() ? "@=" : Quote(name) + "=";
  char number[16];
  if (value.Type == RegistryTypeDword && value.Data.size() == 4) {
    uint32_t dword = 0;
    for (int i = 3; i >= 0; --i) dword = dword << 8 | static_cast<unsigned char>(value.Data[i]);
    std::snprintf(number, sizeof number, "dword:%08x", dword);
    return line + number;
  }
  // Line breaks cannot stand inside a quoted text, and a string holds no zero
  // byte: such texts, like every other type, are written as hex bytes.
  if (value.Type == RegistryTypeString &&
      value.Data.find_first_of(std::string("\r\n\0", 3)) == std::string::npos) {
    return line + Quote(value.Data);
  }
  if (value.Type == RegistryTypeBinary) {
    line += "hex:";
  } else {
    std::snprintf(number, sizeof number, "hex(%x):", value.Type);
    line += number;
  }
  for (size_t i = 0; i < value.Data.size(); ++i) {
    std::snprintf(number, sizeof number, i ? ",%02x" : "%02x",
                  static_cast<unsigned char>(value.Data[i]));
    line += number;
  }
  return line;
}

void RegistryFile::AddLine(const std::string& text, int32_t section, bool mayBeHeader) {
  Line line;
  line.Text = text;
  line.Section = section;
  const std::string trimmed = Trim(text);
  std::string data;
  ValueLine value;
  if (mayBeHeader && IsHeader(trimmed)) {
    line.Kind = LineKind::Header;
  } else if (trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']') {
    line.Kind = LineKind::Section;
    line.Section = static_cast<int32_t>(sections_.size());
    sections_.push_back(trimmed.substr(1, trimmed.size() - 2));
  } else if (SplitValueLine(text, &value.Name, &data) &&
             ParseValueData(data, &value.Data, &value.Deleted)) {
    line.Kind = LineKind::Value;
    line.Value = static_cast<int32_t>(values_.size());
    values_.push_back(std::move(value));
  }
  lines_.push_back(std::move(line));
}

void RegistryFile::Parse(const std::string& text) {
  lines_.clear();
  sections_.clear();
  values_.clear();
  crlf_ = false;
  // One allocation for the lines and the few a save adds, not a copy of them
  // all at every doubling.
  lines_.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 16);
  size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  int32_t section = -1;
  bool firstLine = true;
  auto nextLine = [&](std::string* line) {
    if (start >= text.size()) return false;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    line->assign(text, start, end - start);
    // Every carriage return before the line feed belongs to the line end.
    if (!line->empty() && line->back() == '\r' && firstLine) crlf_ = true;
    while (!line->empty() && line->back() == '\r') line->pop_back();
    firstLine = false;
    start = end + 1;
    return true;
  };
  std::string line;
  std::string more;
  bool seenContent = false;  // the header can only be the first line with text
  while (nextLine(&line)) {
    bool continued = ContinuesOnNextLine(line);
    while (continued && nextLine(&more)) {
      line += '\n';
      line += more;
      continued = EndsWithBackslash(more);
    }
    AddLine(line, section, !seenContent);
    if (!IsBlankText(line)) seenContent = true;
    section = lines_.back().Section;
  }
}

std::string RegistryFile::Format() const {
  const char* eol = crlf_ ? "\r\n" : "\n";
  std::string text;
  if (lines_.empty() || lines_.front().Kind != LineKind::Header) {
    text = std::string("REGEDIT4") + eol + eol;
  }
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    for (char c : line.Text) {
      if (c == '\n') {
        text += eol;
      } else {
        text.push_back(c);
      }
    }
    text += eol;
    // A value cut off after a backslash would take the line written after
    // it (a value just saved) into its data: an empty line ends it first.
    if (i + 1 < lines_.size() && SwallowsNextLine(line.Text)) text += eol;
  }
  return text;
}

std::vector<bool> RegistryFile::SectionsNaming(const std::string& key) const {
  std::vector<bool> naming(sections_.size());
  for (size_t i = 0; i < sections_.size(); ++i) naming[i] = SameIgnoringCase(sections_[i], key);
  return naming;
}

bool RegistryFile::HasKey(const std::string& key) const {
  for (const std::string& section : sections_) {
    if (SameIgnoringCase(section, key)) return true;
  }
  return false;
}

bool RegistryFile::FindValue(const std::string& key, const std::string& name,
                             RegistryValue* value) const {
  const int index = FindValueLine(SectionsNaming(key), name);
  if (index < 0 || values_[lines_[index].Value].Deleted) return false;
  *value = values_[lines_[index].Value].Data;
  return true;
}

int RegistryFile::FindValueLine(const std::vector<bool>& ofKey, const std::string& name) const {
  for (int i = static_cast<int>(lines_.size()) - 1; i >= 0; --i) {
    const Line& line = lines_[i];
    if (line.Kind == LineKind::Value && line.Section >= 0 && ofKey[line.Section] &&
        SameIgnoringCase(values_[line.Value].Name, name)) {
      return i;
    }
  }
  return -1;
}

int RegistryFile::LastLineOfKey(const std::vector<bool>& ofKey) const {
  int last = -1;
  for (int i = 0; i < static_cast<int>(lines_.size()); ++i) {
    const Line& line = lines_[i];
    if (line.Section < 0 || !ofKey[line.Section]) continue;
    if (line.Kind == LineKind::Section || (last >= 0 && !IsBlankText(line.Text))) last = i;
  }
  return last;
}

void RegistryFile::AddKey(const std::string& key) {
  if (HasKey(key)) return;
  if (!lines_.empty() && !IsBlankText(lines_.back().Text)) AddLine("", lines_.back().Section, false);
  AddLine("[" + key + "]", -1, false);
}

void RegistryFile::SetValue(const std::string& key, const std::string& name,
                            const RegistryValue& value) {
  const std::string text = FormatRegistryValueLine(name, value);
  const int existing = FindValueLine(SectionsNaming(key), name);
  if (existing >= 0) {
    Line& line = lines_[existing];
    line.Text = text;
    ValueLine& set = values_[line.Value];
    set.Data = value;
    set.Deleted = false;
    return;
  }
  AddKey(key);
  const int after = LastLineOfKey(SectionsNaming(key));
  Line line;
  line.Text = text;
  line.Kind = LineKind::Value;
  line.Section = lines_[after].Section;
  line.Value = static_cast<int32_t>(values_.size());
  values_.push_back(ValueLine{name, false, value});
  lines_.insert(lines_.begin() + after + 1, std::move(line));
}
