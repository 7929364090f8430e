// The file system calls of the durable writer, behind one small interface so that tests can
// make any one of them fail. Each call returns what its POSIX counterpart returns (-1 with
// errno set on failure).
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace velotrix {

class FileCalls {
public:
    virtual ~FileCalls() = default;

    // Creates a new file from pathTemplate (ending in "XXXXXX", replaced in place), open for
    // writing and readable and writable by its owner only, whatever the umask.
    virtual int createTemporary(char* pathTemplate);
    virtual ssize_t write(int fd, const void* data, size_t size);
    virtual int sync(int fd);
    virtual int close(int fd);
    virtual int rename(const char* from, const char* to);
    // A second name for an existing file (a hard link).
    virtual int link(const char* existing, const char* newName);
    // Opens a directory for reading, so that its entries can be synced.
    virtual int openDirectory(const char* path);
    virtual int remove(const char* path);
};

// The real calls.
FileCalls& systemFileCalls();

} // namespace velotrix
