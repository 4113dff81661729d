// Picture files through the one bounded reader. An empty file is no picture.
#include "platform/posix/picture/picture_decode.h"
#include "platform/posix/picture/picture_format.h"
#include "platform/posix/system/bounded_file.h"

bool ReadPictureDescriptor(int fd, uint8_t** data, size_t* size, size_t maxBytes) {
  // The size is looked at only after a successful read.
  return ReadOpenFile(fd, maxBytes, data, size) == FileRead::Read && *size > 0;
}

bool ReadPictureFile(const char* path, uint8_t** data, size_t* size, size_t maxBytes) {
  return ReadBoundedFile(path, maxBytes, data, size) == FileRead::Read && *size > 0;
}

bool IsLocalPictureFile(const char* path) {
  // Enough for the longest test, WebP's, which ends at 8 + 4 = 12.
  uint8_t head[PictureSignatureSize];
  size_t got = 0;
  // Passing got rather than the buffer's size keeps unfilled bytes of head out of the comparison
  // when the file is shorter.
  return ReadFileStart(path, head, sizeof head, &got) == FileRead::Read &&
         PictureFormatOf(head, got) != PictureFormat::Unknown;
}
