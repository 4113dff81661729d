/*
 * Decodes a species file from memory into plain structs. ParseSpecies checks the fixed header and
 * the entry table, then gives the offset in entry 0 to ParseModel and the later ones to
 * ParseImage, each through its own Cursor. A Cursor remembers a failed read, so a parser can read
 * many fields and check once afterwards. A failed check ends the parse with a reason in why and
 * leaves in the output whatever was already stored.
 */
#include "tests/species/species_files.h"

#include <cstdio>
#include <cstring>

namespace {

// Keeps a reference to the bytes, so the vector must outlive it; a copy has its own position.
class Cursor {
 public:
  Cursor(const std::vector<uint8_t>& b, size_t at) : b_(b), at_(at) {}
  bool Get(void* dst, size_t n) {
    // Testing at_ first keeps the unsigned subtraction from wrapping. With 10 bytes and at_ 8, a
    // 4-byte read fails since only 2 remain, and every later read fails too.
    if (failed_ || at_ > b_.size() || b_.size() - at_ < n) {
      failed_ = true;
      return false;
    }
    std::memcpy(dst, b_.data() + at_, n);
    at_ += n;
    return true;
  }
  template <typename T>
  T Next() {
    // Zeroed first, so a failed read gives 0 and a count read past the end becomes an empty loop.
    T v{};
    Get(&v, sizeof v);
    return v;
  }
  std::string Name(size_t field) {
    // The extra byte ends a name that fills its whole field.
    std::vector<char> s(field + 1, 0);
    Get(s.data(), field);
    return s.data();
  }
  void Skip(size_t n) {
    std::vector<uint8_t> s(n);
    Get(s.data(), n);
  }
  bool Failed() const { return failed_; }

 private:
  const std::vector<uint8_t>& b_;
  size_t at_;
  bool failed_ = false;
};

bool Fail(std::string* why, const std::string& text) {
  *why = text;
  return false;
}

bool ParseModel(Cursor c, ParsedModel* m, std::string* why) {
  char id[10];
  c.Get(id, 10);
  m->Version = c.Next<int32_t>();
  if (std::memcmp(id, "MS3D000000", 10) != 0) return Fail(why, "model identifier");
  m->Vertices.resize(c.Next<uint16_t>());
  // Each vertex takes 15 bytes, 1 + 12 + 1 + 1; the 12-byte copy needs Position to be three packed
  // floats.
  for (ParsedVertex& v : m->Vertices) {
    c.Next<uint8_t>();
    c.Get(&v.Position, 12);
    v.BoneId = c.Next<int8_t>();
    c.Next<uint8_t>();
  }
  m->Triangles.resize(c.Next<uint16_t>());
  for (ParsedTriangle& t : m->Triangles) {
    c.Next<uint16_t>();
    c.Get(t.Vertex, 6);
    c.Get(t.Normal, 36);
    c.Get(t.S, 12);
    c.Get(t.T, 12);
    c.Skip(2);
  }
  const uint16_t groups = c.Next<uint16_t>();
  for (int g = 0; g < groups && !c.Failed(); ++g) {
    c.Skip(33);
    std::vector<uint16_t> tris(c.Next<uint16_t>());
    c.Get(tris.data(), tris.size() * 2);
    m->GroupTriangles.push_back(tris);
    m->GroupMaterials.push_back(c.Next<int8_t>());
  }
  m->MaterialCount = c.Next<uint16_t>();
  c.Skip(361 * m->MaterialCount + 12);
  const uint16_t joints = c.Next<uint16_t>();
  for (int j = 0; j < joints && !c.Failed(); ++j) {
    ParsedJoint pj;
    c.Next<uint8_t>();
    pj.Name = c.Name(32);
    pj.Parent = c.Name(32);
    c.Get(&pj.Rotation, 12);
    c.Get(&pj.Position, 12);
    // The two counts may be read in either order, as only their sum matters: 3 and 2 keys skip 80
    // bytes.
    const size_t keys = size_t(c.Next<uint16_t>()) + c.Next<uint16_t>();
    c.Skip(16 * keys);
    m->Joints.push_back(pj);
  }
  if (c.Failed()) return Fail(why, "model ends early");
  for (const ParsedTriangle& t : m->Triangles) {
    for (uint16_t v : t.Vertex) {
      if (v >= m->Vertices.size()) return Fail(why, "triangle names a missing vertex");
    }
  }
  for (size_t g = 0; g < m->GroupTriangles.size(); ++g) {
    for (uint16_t t : m->GroupTriangles[g]) {
      if (t >= m->Triangles.size()) return Fail(why, "group names a missing triangle");
    }
    // The size is cast to int so that a negative index stays negative and passes.
    if (m->GroupMaterials[g] >= int(m->MaterialCount)) return Fail(why, "group names a missing material");
  }
  for (const ParsedVertex& v : m->Vertices) {
    if (v.BoneId >= int(m->Joints.size())) return Fail(why, "vertex names a missing joint");
  }
  return true;
}

bool ParseImage(Cursor c, ParsedImage* img, std::string* why) {
  uint8_t h[18];
  if (!c.Get(h, 18)) return Fail(why, "image header");
  static const uint8_t zero[12] = {};
  if (h[0] || h[1] || (h[2] != 2 && h[2] != 10) || std::memcmp(h + 3, zero, 9) != 0) {
    return Fail(why, "not a plain true-colour TGA");
  }
  img->Type = h[2];
  img->Width = h[12] | h[13] << 8;
  img->Height = h[14] | h[15] << 8;
  img->Bits = h[16];
  if (img->Width == 0 || img->Height == 0 || (img->Bits != 24 && img->Bits != 32)) {
    return Fail(why, "image size or depth");
  }
  const size_t bytes = img->Bits / 8, count = size_t(img->Width) * img->Height;
  img->Pixels.resize(count * bytes);
  if (img->Type == 2) {
    c.Get(img->Pixels.data(), img->Pixels.size());
  } else {
    size_t done = 0;
    while (done < count && !c.Failed()) {
      const uint8_t head = c.Next<uint8_t>();
      // The low seven bits hold the pixel count less one and the top bit marks a repeat: 0x82 is
      // one stored pixel used three times, 0x02 is three stored pixels.
      const size_t n = (head & 0x7F) + 1;
      if (done + n > count) return Fail(why, "run-length packets hold too many pixels");
      uint8_t px[4];
      for (size_t i = 0; i < n; ++i) {
        if (i == 0 || !(head & 0x80)) c.Get(px, bytes);
        std::memcpy(&img->Pixels[(done + i) * bytes], px, bytes);
      }
      done += n;
    }
  }
  if (c.Failed()) return Fail(why, "image data ends early");
  // TGA stores blue first, so bytes 0 and 2 swap to give red, green, blue; alpha stays put.
  for (size_t i = 0; i < img->Pixels.size(); i += bytes) std::swap(img->Pixels[i], img->Pixels[i + 2]);
  return true;
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, &b[at], 4);
  return v;
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

bool ParseSpecies(const std::vector<uint8_t>& b, ParsedSpecies* s, std::string* why) {
  if (b.size() < 68) return Fail(why, "short header");
  if (std::memcmp(&b[40], "BFLY", 4) != 0) return Fail(why, "magic");
  // The header holds the file size with its bits inverted: 100 bytes are stored as 0xFFFFFF9B.
  if (U32(b, 56) != ~uint32_t(b.size())) return Fail(why, "size check");
  // Without a zero in the first 40 bytes, the string below would run on into the magic.
  if (std::memchr(b.data(), 0, 40) == nullptr) return Fail(why, "name not terminated");
  s->Name = reinterpret_cast<const char*>(b.data());
  s->VersionMinor = b[44];
  s->VersionMajor = b[45];
  s->ModelScale = b[65];
  s->HasAlphaMap = b[66] != 0;
  const uint32_t count = U32(b, 52), table = U32(b, 60);
  // Dividing avoids the overflow that 16 * count could cause: 100 bytes with the table at 68 leave
  // room for 2 entries.
  if (table > b.size() || (b.size() - table) / 16 < count) return Fail(why, "entry table");
  for (uint32_t i = 0; i < count; ++i) {
    const ParsedEntry e{U32(b, table + 16 * i + 4), U32(b, table + 16 * i + 8), U32(b, table + 16 * i + 12)};
    if (e.Offset >= b.size()) return Fail(why, "entry offset past the end");
    s->Entries.push_back(e);
  }
  if (count < 2) return Fail(why, "no texture entries");
  if (!ParseModel(Cursor(b, s->Entries[0].Offset), &s->Model, why)) return false;
  for (uint32_t i = 1; i < count; ++i) {
    ParsedImage img;
    if (!ParseImage(Cursor(b, s->Entries[i].Offset), &img, why)) {
      *why = "entry " + std::to_string(i) + ": " + *why;
      return false;
    }
    s->Images.push_back(std::move(img));
  }
  return true;
}
