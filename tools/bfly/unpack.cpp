// bfly unpack FILE DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/bfly/commands.h"
#include "tools/bfly/files.h"
#include "tools/bfly/inspect.h"
#include "tools/bfly/usage.h"

namespace {

// An entry stores no length: its data run up to the next thing the file
// holds (another entry, the header, the table) or to the end of the file.
// For a file whose parts lie back to back that is exactly what was packed.
uint32_t EntryEnd(const BflyFile& file, uint32_t entry) {
  const uint32_t start = file.Entries[entry].Offset;
  const BflyHeader& h = file.Header;
  // Starts at the end of the file and is only ever lowered. With entries at 200 and 500 in a file
  // of 900 bytes, entry 0 ends at 500 and entry 1 at 900.
  uint32_t end = static_cast<uint32_t>(file.FileLength);
  auto consider = [&](uint64_t boundary) {
    // The strict comparison passes over the entry's own offset, and over another entry that shares
    // it; otherwise the length would come out as 0.
    if (boundary > start && boundary < end) end = static_cast<uint32_t>(boundary);
  };
  consider(BflyHeaderSize);
  consider(h.TableOffset);
  // Summed in 64 bits, so a large table offset cannot wrap round to a small, false boundary.
  consider(static_cast<uint64_t>(h.TableOffset) + uint64_t{BflyEntrySize} * h.EntryCount);
  for (uint32_t i = 0; i < h.EntryCount; ++i) consider(file.Entries[i].Offset);
  return end;
}

// Quotes text for a POSIX shell. Nothing can be escaped inside single quotes, so each quote closes
// the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

bool WriteEntry(const std::vector<uint8_t>& bytes, const BflyFile& file, uint32_t entry,
                const std::string& path) {
  const uint32_t start = file.Entries[entry].Offset;
  const uint32_t end = EntryEnd(file, entry);
  // An entry that starts at or past the end of the file has no data and counts as a failure, as
  // does a range beyond the bytes read.
  if (start >= end || end > bytes.size()) return false;
  return WriteWholeFile(path, bytes.data() + start, end - start);
}

}  // namespace

int RunUnpack(int argc, char** argv) {
  if (argc != 2) return UsageError("unpack", "takes a FILE and a DIR");
  const std::string source = argv[0];
  const std::filesystem::path folder = argv[1];
  Inspection in;
  std::string reason;
  if (!InspectBfly(source, &in, &reason)) {
    std::fprintf(stderr, "bfly: %s: invalid: %s\n", source.c_str(), reason.c_str());
    return 1;
  }
  std::vector<uint8_t> bytes;
  // The file is read a second time here, so its length must still match the one inspected, on
  // which the entry ends are based.
  if (!ReadWholeFile(source, &bytes) || bytes.size() != static_cast<std::size_t>(in.File.FileLength)) {
    std::fprintf(stderr, "bfly: cannot read %s\n", source.c_str());
    return 1;
  }
  std::error_code error;
  // A folder that already exists is not an error.
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "bfly: cannot create %s: %s\n", folder.c_str(), error.message().c_str());
    return 1;
  }

  const BflyFile& file = in.File;
  const BflyHeader& h = file.Header;
  // The pack command grows as entries are written, so its options follow the table order that a
  // rebuild has to reproduce.
  std::string command = "bfly pack -o " + Quoted(h.Name + std::string(".bfly")) + " --name " +
                        Quoted(h.Name) + " --scale " + std::to_string(h.ModelScale);
  // Writes one entry and, only when that worked, adds its option and quoted path to the command.
  auto write = [&](uint32_t entry, const std::string& name, const std::string& option) {
    const std::string path = (folder / name).string();
    if (!WriteEntry(bytes, file, entry, path)) {
      std::fprintf(stderr, "bfly: cannot write %s\n", path.c_str());
      return false;
    }
    std::printf("wrote %s\n", path.c_str());
    command += " " + option + " " + Quoted(path);
    return true;
  };
  if (!write(0, "model.ms3d", "--model")) return 1;
  const bool hasAlphaMap = h.HasAlphaMap != 0;
  if (hasAlphaMap && !write(1, "alpha-map.tga", "--alpha-map")) return 1;
  // Textures start after the model and the optional alpha map, at entry 2 or 1. File names keep
  // the entry number, so a skipped entry leaves a gap in the numbering and is absent from the
  // command.
  for (uint32_t i = hasAlphaMap ? 2 : 1; i < h.EntryCount; ++i) {
    if (file.Entries[i].Kind != BflyKindTexture) {
      std::printf("entry %u skipped: kind %u is not a texture\n", i, file.Entries[i].Kind);
      continue;
    }
    if (!write(i, "texture-" + std::to_string(i) + ".tga", "--texture")) return 1;
    // The mode is joined to the path just added, as in 'dir/texture-2.tga':1, so this must
    // directly follow the write. Modes above 2 are given as 0, since pack names only 0 to 2.
    command += ":" + std::to_string(file.Entries[i].TransparencyMode > 2 ? 0 : file.Entries[i].TransparencyMode);
  }
  std::printf("rebuild with:\n  %s\n", command.c_str());
  return 0;
}
