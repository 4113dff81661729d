// The one way the Linux backend, the hosts and the tools read a file: only a
// regular file, opened without blocking (a FIFO with no writer cannot hold
// the opening), never more than the caller's limit, read to its end in
// chunks with a look at the host's stop signal between them.
#ifndef GOSSAMIRE_PLATFORM_POSIX_SYSTEM_BOUNDED_FILE_H
#define GOSSAMIRE_PLATFORM_POSIX_SYSTEM_BOUNDED_FILE_H

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

enum class FileRead {
  Read,        // the whole file, within the limit
  Missing,     // no such file (a dangling link included)
  NotRegular,  // a folder, FIFO, device or socket
  Unreadable,  // it cannot be opened or read: errno says why
  Shrank,      // it ended before the size it had when opened
  TooLarge,    // above the limit, or grew beyond it while read
  Stopped,     // the host caught a stop signal meanwhile
};

// A few words for a message: "not a regular file", ...
const char* FileReadText(FileRead result);

// Opens path for reading when it is a regular file: a descriptor (blocking
// reads, close-on-exec) and its status in *info, or -1 with the reason in
// *result. extraFlags go to open() as well (O_NOFOLLOW, say).
int OpenRegularFile(const char* path, FileRead* result, struct stat* info, int extraFlags = 0);

// Reads the file open at fd from where it is to its end into a malloc'ed
// buffer (*data, null when empty or on failure; free with std::free).
FileRead ReadOpenFile(int fd, size_t limit, uint8_t** data, size_t* size);

// OpenRegularFile, then ReadOpenFile; the descriptor is closed again.
FileRead ReadBoundedFile(const char* path, size_t limit, uint8_t** data, size_t* size);

// The same into a string (empty unless Read).
FileRead ReadBoundedText(const std::string& path, size_t limit, std::string* text);

// Up to capacity bytes from the start of a regular file (fewer when it is
// shorter): enough to tell a file's format by its first bytes.
FileRead ReadFileStart(const char* path, uint8_t* buffer, size_t capacity, size_t* got);

#endif
