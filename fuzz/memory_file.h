// Fuzz inputs as data files: the bytes are opened as an in-memory stream, so
// no run touches the disk, and the readers see exactly what a real file gives.
#ifndef GOSSAMIRE_FUZZ_MEMORY_FILE_H
#define GOSSAMIRE_FUZZ_MEMORY_FILE_H

#include <cstddef>
#include <cstdint>
#include <vector>

class BflyFile;

// Opens bytes (which must outlive the file) through BflyFile::OpenStream.
bool OpenMemory(BflyFile& file, const uint8_t* data, std::size_t size);

// A valid container whose only entry (0) holds data: the header, one table
// entry of kind texture, then data. The size check matches.
std::vector<uint8_t> WrapEntry(const uint8_t* data, std::size_t size);

#endif
