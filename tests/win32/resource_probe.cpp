// Looks into a built Windows file through the system's own resource and
// version calls, as Explorer and the Screen Saver Settings do, and checks
// what the file must carry:
//   resource_probe.exe saver|module|installer FILE VERSION
// every kind: an icon, and a version resource whose file and product
// versions are VERSION (major.minor) with a description and product name;
// saver: also string 1 (the name in the Screen Saver Settings list) and a
// manifest asking for per-monitor DPI awareness (PerMonitorV2 with the
// true/pm fallback), Common Controls 6 and a supported-OS list.
// Prints what it found; exits 1 on the first thing missing.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

const char* File = "";

[[noreturn]] void Fail(const char* what) {
  std::printf("FAIL: %s: %s\n", File, what);
  std::exit(1);
}

// The text between <ELEMENT ...> and </ELEMENT>, or "" if it is not there.
std::string ElementText(const std::string& xml, const char* element) {
  const std::string open = std::string("<") + element;
  size_t at = xml.find(open + ">");
  if (at == std::string::npos) at = xml.find(open + " ");
  if (at == std::string::npos) return "";
  const size_t start = xml.find('>', at);
  const size_t end = xml.find(std::string("</") + element + ">", start);
  if (start == std::string::npos || end == std::string::npos) return "";
  return xml.substr(start + 1, end - start - 1);
}

// The opening tag of the assemblyIdentity that names ASSEMBLY, or "".
std::string IdentityOf(const std::string& xml, const char* assembly) {
  const size_t name = xml.find(std::string("name=\"") + assembly + "\"");
  if (name == std::string::npos) return "";
  const size_t start = xml.rfind('<', name);
  const size_t end = xml.find('>', name);
  if (start == std::string::npos || end == std::string::npos) return "";
  return xml.substr(start, end - start + 1);
}

void CheckManifest(HMODULE file) {
  HRSRC found = FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (!found) Fail("no application manifest (resource 1 of type 24)");
  const char* data = static_cast<const char*>(LockResource(LoadResource(file, found)));
  const std::string xml(data, SizeofResource(file, found));
  const std::string awareness = ElementText(xml, "dpiAwareness");
  const std::string aware = ElementText(xml, "dpiAware");
  if (awareness.find("PerMonitorV2") == std::string::npos) Fail("no PerMonitorV2 dpiAwareness");
  if (aware.find("true/pm") == std::string::npos) Fail("no true/pm dpiAware fallback");
  const std::string controls = IdentityOf(xml, "Microsoft.Windows.Common-Controls");
  if (controls.find("version=\"6.0.0.0\"") == std::string::npos) Fail("no Common Controls 6");
  // Windows 10 and 11.
  if (xml.find("<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>") ==
      std::string::npos) {
    Fail("no supportedOS list naming Windows 10");
  }
  std::printf("%s: manifest: dpiAwareness %s, dpiAware %s, Common Controls 6\n", File,
              awareness.c_str(), aware.c_str());
}

// The system's loader takes the manifest (a malformed one keeps the program
// from starting at all) and reads the DPI settings from it.
void CheckManifestLoads() {
  ACTCTXA request = {};
  request.cbSize = sizeof request;
  request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
  request.lpSource = File;
  request.lpResourceName = MAKEINTRESOURCEA(1);
  HANDLE context = CreateActCtxA(&request);
  if (context == INVALID_HANDLE_VALUE) Fail("the loader does not take the manifest");
  WCHAR value[64] = {};
  SIZE_T written = 0;
  const bool read = QueryActCtxSettingsW(
      0, context, L"http://schemas.microsoft.com/SMI/2016/WindowsSettings", L"dpiAwareness",
      value, 64, &written);
  ReleaseActCtx(context);
  if (!read || !wcsstr(value, L"PerMonitorV2")) Fail("the loader reads no PerMonitorV2 from it");
  std::printf("%s: the loader reads dpiAwareness %ls\n", File, value);
}

void CheckName(HMODULE file) {
  char name[64] = {};
  if (LoadStringA(file, 1, name, sizeof name) <= 0) Fail("no string 1 (the saver's name)");
  std::printf("%s: string 1 \"%s\"\n", File, name);
}

BOOL CALLBACK CountName(HMODULE, LPCSTR, LPSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

void CheckIcon(HMODULE file) {
  int icons = 0;
  EnumResourceNamesA(file, MAKEINTRESOURCEA(14), CountName, reinterpret_cast<LONG_PTR>(&icons));
  if (icons == 0) Fail("no icon");
  std::printf("%s: %d icon group(s)\n", File, icons);
}

std::string VersionString(void* block, WORD language, WORD codePage, const char* name) {
  char path[128];
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
  void* value = nullptr;
  UINT size = 0;
  if (!VerQueryValueA(block, path, &value, &size) || size == 0) return "";
  return static_cast<const char*>(value);
}

void CheckVersion(const char* path, const char* expected) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) Fail("no version resource");
  std::string block(size, '\0');
  if (!GetFileVersionInfoA(path, 0, size, &block[0])) Fail("the version resource cannot be read");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(&block[0], "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed) {
    Fail("no fixed version information");
  }
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%u.%u",
                static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
                static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)));
  if (std::strcmp(numbers, expected) != 0 ||
      fixed->dwProductVersionMS != fixed->dwFileVersionMS) {
    std::printf("%s: file version %s\n", File, numbers);
    Fail("the version numbers are not the project's");
  }
  WORD* translation = nullptr;
  if (!VerQueryValueA(&block[0], "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &length) ||
      length < 2 * sizeof(WORD)) {
    Fail("no version translation");
  }
  const std::string description =
      VersionString(&block[0], translation[0], translation[1], "FileDescription");
  const std::string product =
      VersionString(&block[0], translation[0], translation[1], "ProductName");
  const std::string version =
      VersionString(&block[0], translation[0], translation[1], "ProductVersion");
  if (description.empty() || product.empty()) Fail("no description or product name");
  if (version.rfind(expected, 0) != 0) Fail("the product version text is not the project's");
  std::printf("%s: version %s, \"%s\", \"%s\" %s\n", File, numbers, description.c_str(),
              product.c_str(), version.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::printf("usage: resource_probe.exe saver|module|installer FILE VERSION\n");
    return 2;
  }
  const std::string kind = argv[1];
  File = argv[2];
  HMODULE file =
      LoadLibraryExA(File, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!file) Fail("cannot be opened for its resources");
  CheckIcon(file);
  if (kind == "saver") {
    CheckName(file);
    CheckManifest(file);
  }
  FreeLibrary(file);
  if (kind == "saver") CheckManifestLoads();
  CheckVersion(File, argv[3]);
  return 0;
}
