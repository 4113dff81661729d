// Runs the Win32 module's settings dialog under Wine: stores known settings
// in the registry, calls DisplayDialog on gossamire.dll with the module's own
// instance (whose resources hold dialog 2003) and, once the dialog has been
// closed, prints the stored values for the script to check.
#include <windows.h>

#include <cstdio>
#include <initializer_list>

namespace {

const char Key[] = "Software\\Marrowfen\\Gossamire";

void SetDword(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void PrintDword(HKEY key, const char* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) ==
      ERROR_SUCCESS) {
    std::printf("%s=%ld\n", name, static_cast<long>(value));
  } else {
    std::printf("%s=missing\n", name);
  }
}

}  // namespace

int main() {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    std::printf("cannot write the settings key\n");
    return 1;
  }
  SetDword(key, "MaxBFly", 20);
  SetDword(key, "WantShadow", 1);
  SetDword(key, "MixBFly", 0);
  RegCloseKey(key);

  HMODULE module = LoadLibraryA("gossamire.dll");
  if (!module) {
    std::printf("cannot load gossamire.dll\n");
    return 1;
  }
  using DisplayDialogFn = int(__cdecl*)(UINT_PTR, UINT_PTR, UINT);
  auto displayDialog = reinterpret_cast<DisplayDialogFn>(
      reinterpret_cast<void*>(GetProcAddress(module, "DisplayDialog")));
  if (!displayDialog) {
    std::printf("no DisplayDialog\n");
    return 1;
  }
  std::printf("DisplayDialog=%d\n", displayDialog(0, reinterpret_cast<UINT_PTR>(module), 0));

  if (RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    std::printf("cannot read the settings key\n");
    return 1;
  }
  for (const char* name : {"MaxBFly", "WantShadow", "MixBFly"}) PrintDword(key, name);
  RegCloseKey(key);
  return 0;
}
