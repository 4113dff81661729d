// The settings store through the real registry of the platform it is built
// for (under Wine on Linux for the Windows build):
//   registry_probe save    stores one fixed record with SaveSettings, for the
//                          test to compare the exported key with the Linux
//                          store's file
//   registry_probe check   SaveSettings and LoadSettings round trips, the
//                          string limits and "BFly Path", printing one line
//                          per failed check; exits 1 when any failed
// Starts every check from a missing key (Linux: no store file).
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "settings/settings.h"

namespace {

const char KeyPath[] = "Software\\Marrowfen\\Gossamire";
int failures = 0;

void Fail(const std::string& what) {
  std::printf("FAIL: %s\n", what.c_str());
  ++failures;
}

void ExpectNumber(const char* what, long long got, long long expected) {
  if (got != expected) Fail(std::string(what) + ": " + std::to_string(got) + ", expected " +
                            std::to_string(expected));
}

void ExpectText(const char* what, const std::string& got, const std::string& expected) {
  if (got != expected) Fail(std::string(what) + ": \"" + got + "\", expected \"" + expected + "\"");
}

void RemoveKey() {
#ifdef _WIN32
  RegDeleteKeyA(HKEY_CURRENT_USER, KeyPath);
#else
  if (const char* path = std::getenv("GOSSAMIRE_REGISTRY")) std::remove(path);
#endif
}

void SetRawString(const char* name, const std::string& text) {
  PlatformRegistryKey* key = PlatformRegistryCreateForWrite(KeyPath);
  if (!key || !PlatformRegistrySetString(key, name, text.c_str())) Fail("cannot set " + std::string(name));
  PlatformRegistryClose(key);
}

void SetRawDword(const char* name, uint32_t value) {
  PlatformRegistryKey* key = PlatformRegistryCreateForWrite(KeyPath);
  if (!key || !PlatformRegistrySetDword(key, name, value)) Fail("cannot set " + std::string(name));
  PlatformRegistryClose(key);
}

// The stored bytes of a value (a string's characters); false when it is missing.
bool RawValue(const char* name, std::string* data) {
  PlatformRegistryKey* key = PlatformRegistryOpenForRead(KeyPath);
  static char buffer[4096];
  uint32_t length = 0;
  const bool found = key && PlatformRegistryQueryString(key, name, buffer, sizeof buffer, &length);
  PlatformRegistryClose(key);
  if (found) data->assign(buffer, length);
  return found;
}

void SetText(char* field, const std::string& text) {
  std::snprintf(field, 260, "%s", text.c_str());
}

std::string CurrentFolder() {
  char folder[260];
  if (!PlatformGetCurrentDirectory(folder, sizeof folder - 1)) return "";
  std::string text = folder;
  if (text.empty() || text.back() != PlatformPathSeparator()) text += PlatformPathSeparator();
  return text;
}

// The record every platform stores for the export comparison: every value,
// a quote and backslashes to escape, and one character of the ANSI code page
// (0xe9, e acute in Windows-1252) to carry.
void StoreFixedRecord() {
  std::memset(&Settings, 0, sizeof Settings);
  Settings.BFlySize = 55;
  Settings.MaxBFly = 42;
  Settings.MixBFly = 1;
  Settings.WantShadow = true;
  Settings.FlySpeed = 33;
  Settings.BGType = 2;
  SetText(Settings.SelectedBFly, "Monarch \"Royal\".bfly");
  SetText(Settings.BGPath, "C:\\Pictures\\Caf\xe9 Garden\\");
  SetText(Settings.BFlyPath, "C:\\never\\written\\");
  SaveSettings();
}

// Every field saved comes back from LoadSettings; a value the user stored in
// "BFly Path" is left exactly as it was, and none is added.
void CheckRoundTrip() {
  const std::string here = CurrentFolder();
  for (bool userPath : {false, true}) {
    RemoveKey();
    if (userPath) SetRawString("BFly Path", "D:\\Species");
    std::memset(&Settings, 0, sizeof Settings);
    Settings.BFlySize = 3;
    Settings.MaxBFly = 97;
    Settings.MixBFly = 1;
    Settings.WantShadow = false;
    Settings.FlySpeed = 12;
    Settings.BGType = 1;
    SetText(Settings.BGPath, here);
    SetText(Settings.SelectedBFly, "Peacock.bfly");
    SetText(Settings.BFlyPath, "C:\\should\\not\\be\\stored\\");
    SaveSettings();

    std::string raw;
    if (userPath) {
      if (!RawValue("BFly Path", &raw)) Fail("the user's \"BFly Path\" is gone");
      ExpectText("the user's \"BFly Path\" after saving", raw, "D:\\Species");
    } else if (RawValue("BFly Path", &raw)) {
      Fail("saving wrote \"BFly Path\": \"" + raw + "\"");
    }
    // Strings are stored without their terminating zero.
    if (RawValue("Selected BFly", &raw)) {
      ExpectNumber("stored length of \"Selected BFly\"", static_cast<long long>(raw.size()), 12);
    } else {
      Fail("\"Selected BFly\" was not stored");
    }
    if (RawValue("MaxBFly", &raw)) {
      ExpectNumber("stored length of \"MaxBFly\"", static_cast<long long>(raw.size()), 4);
    } else {
      Fail("\"MaxBFly\" was not stored");
    }

    std::memset(&Settings, 0, sizeof Settings);
    LoadSettings();
    ExpectNumber("BFlySize", Settings.BFlySize, 3);
    ExpectNumber("MaxBFly", Settings.MaxBFly, 97);
    ExpectNumber("MixBFly", Settings.MixBFly, 1);
    ExpectNumber("WantShadow", Settings.WantShadow, 0);
    ExpectNumber("FlySpeed", Settings.FlySpeed, 12);
    ExpectNumber("SpeedFactor x 100", static_cast<long long>(Settings.SpeedFactor * 100 + 0.5), 12);
    ExpectNumber("BGType", Settings.BGType, 1);
    ExpectText("BGPath", Settings.BGPath, here);
    ExpectText("SelectedBFly", Settings.SelectedBFly, "Peacock.bfly");
    ExpectText("BFlyPath", Settings.BFlyPath,
               userPath ? std::string("D:\\Species") + PlatformPathSeparator()
                        : std::string(PlatformDefaultDataFolder()));
  }

  // A number stored as the text "1000" is 5 bytes with its zero: unreadable
  // as a 4-byte number, so the defaults hold.
  RemoveKey();
  SetRawString("MixBFly", "1000");
  SetRawString("MaxBFly", "1000");
  LoadSettings();
  ExpectNumber("MixBFly stored as the text \"1000\"", Settings.MixBFly, 0);
  ExpectNumber("MaxBFly stored as the text \"1000\"", Settings.MaxBFly, 10);

  // Any non-zero "WantShadow" reads as true and is saved back as 1.
  RemoveKey();
  SetRawDword("WantShadow", 7);
  LoadSettings();
  ExpectNumber("WantShadow stored as 7", Settings.WantShadow, 1);
  SaveSettings();
  std::string raw;
  if (!RawValue("WantShadow", &raw) || raw != std::string("\1\0\0\0", 4)) {
    Fail("\"WantShadow\" was not saved back as the 4-byte number 1");
  }
}

// Strings of up to 259 bytes are read whole; 260 and more count as unreadable
// and give the default. A data folder must keep room for its separator.
void CheckStringLimits() {
  const char separator = PlatformPathSeparator();
  const std::string dataDefault = PlatformDefaultDataFolder();
  struct Row {
    const char* value;
    std::string stored;
    std::string expected;
  };
  const std::string name258(258, 'n');
  const std::string name259(259, 'n');
  const std::string folder258 = "D:" + std::string(256, 'd');
  const std::string folder259 = folder258 + separator;
  const Row rows[] = {
      {"Selected BFly", name258, name258},
      {"Selected BFly", name259, name259},
      {"Selected BFly", std::string(260, 'n'), "GOT-F.bfly"},
      {"Selected BFly", std::string(261, 'n'), "GOT-F.bfly"},
      {"Selected BFly", std::string(1000, 'n'), "GOT-F.bfly"},
      {"BFly Path", folder258, folder258 + separator},
      {"BFly Path", folder259, folder259},
      {"BFly Path", folder258 + 'd', dataDefault},
      {"BFly Path", folder259 + 'd', dataDefault},
  };
  for (const Row& row : rows) {
    RemoveKey();
    SetRawString(row.value, row.stored);
    std::memset(&Settings, 0, sizeof Settings);
    LoadSettings();
    const std::string what = std::string(row.value) + " of " + std::to_string(row.stored.size()) +
                             " bytes";
    ExpectText(what.c_str(),
               std::strcmp(row.value, "BFly Path") == 0 ? Settings.BFlyPath : Settings.SelectedBFly,
               row.expected);
  }

  // The longest name the record holds goes through a save and a load whole.
  RemoveKey();
  std::memset(&Settings, 0, sizeof Settings);
  SetText(Settings.SelectedBFly, name259);
  SetText(Settings.BGPath, CurrentFolder());
  SaveSettings();
  std::memset(&Settings, 0, sizeof Settings);
  LoadSettings();
  ExpectText("Selected BFly of 259 bytes saved and loaded", Settings.SelectedBFly, name259);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "save") {
    RemoveKey();
    StoreFixedRecord();
    return 0;
  }
  if (command == "check") {
    CheckRoundTrip();
    CheckStringLimits();
    RemoveKey();
    std::printf("%s\n", failures ? "some checks failed" : "every check passed");
    return failures ? 1 : 0;
  }
  std::fprintf(stderr, "usage: registry_probe save|check\n");
  return 2;
}
