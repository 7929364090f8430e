/*
 * Hands each file operation straight to its system call and returns the result with errno
 * untouched, so a short write or an interrupted call is left for the caller to handle. Only
 * creating a temporary file takes several steps, and it cleans up after itself when the second one
 * fails.
 */
#include "platform/FileCalls.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velotrix {

int FileCalls::createTemporary(char* pathTemplate) {
    const int fd = ::mkostemp(pathTemplate, O_CLOEXEC);
    if (fd < 0)
        return -1;
    // mkostemp asks for 0600 but the umask may take more away; the owner must keep both.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
        // Closing and unlinking may overwrite errno, and the caller needs the reason fchmod
        // failed.
        const int saved = errno;
        ::close(fd);
        ::unlink(pathTemplate);
        errno = saved;
        return -1;
    }
    return fd;
}

ssize_t FileCalls::write(int fd, const void* data, size_t size) {
    return ::write(fd, data, size);
}

int FileCalls::sync(int fd) {
    return ::fsync(fd);
}

int FileCalls::close(int fd) {
    return ::close(fd);
}

int FileCalls::rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileCalls::link(const char* existing, const char* newName) {
    return ::link(existing, newName);
}

int FileCalls::openDirectory(const char* path) {
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int FileCalls::remove(const char* path) {
    return ::unlink(path);
}

FileCalls& systemFileCalls() {
    static FileCalls calls;
    return calls;
}

} // namespace velotrix
