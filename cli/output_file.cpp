// The one way a run's output is written: whole or not at all, and "-" as standard output.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "session/system_reasons.h"

namespace magazin {

namespace {

std::string Failure(std::string_view option, const std::string& path, int error_number, bool old_kept) {
  std::string message = "Die Ausgabe " + std::string(option) + " " + path;
  if (path == "-") message += " (die Standardausgabe)";
  message += " kann nicht geschrieben werden: " + SystemReason(error_number);
  if (old_kept) message += "; die alte Datei bleibt, wie sie war";
  return message + ".";
}

// All of `bytes` to `fd`; the errno of the failing write, or 0.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0) return errno;
    if (wrote == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(wrote));
  }
  return 0;
}

int WriteStandardOutput(std::string_view bytes) {
  // What stdio holds of standard output goes first, so everything arrives in order.
  if (std::fflush(stdout) != 0) return errno;
  return WriteAll(STDOUT_FILENO, bytes);
}

// Whether `path` reaches its file through /dev or /proc, as /dev/stdout and /dev/fd/N do: that
// file is one the caller holds open already, and a new file renamed over its name would leave
// the caller's descriptor on the old one.
bool ThroughDescriptorLinks(std::string path) {
  constexpr int MaxLinks = 40;  // as the kernel follows them
  for (int links = 0; links <= MaxLinks; ++links) {
    if (path.starts_with("/dev/") || path.starts_with("/proc/")) return true;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return false;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return false;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.find_last_of('/');
    path = target.starts_with('/') || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  return false;
}

// The file a new one is renamed over: where a link leads, else the path as given.
std::string Destination(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a link that leads nowhere is itself replaced
  std::string destination = resolved;
  std::free(resolved);
  return destination;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The permissions a new file would get from the umask, as fopen's file would have had.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Writes a new file beside `destination` and renames it over it; the errno of the failing step,
// or 0.
int ReplaceFile(const std::string& destination, std::string_view bytes) {
  struct stat old_info {};
  const bool old_exists = ::stat(destination.c_str(), &old_info) == 0;
  const std::string directory = DirectoryOf(destination);
  const std::string name = destination.substr(destination.find_last_of('/') + 1);
  if (name.empty()) return EISDIR;
  // Hidden (a leading full stop), so that DOS never finds it should a crash leave it behind; a
  // long name is cut, so that the new file's name is no longer than a name may be.
  constexpr std::size_t NameRoom = 200;
  std::string temporary = directory + "/." + name.substr(0, NameRoom) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  const mode_t mode = old_exists ? static_cast<mode_t>(old_info.st_mode & 0777) : NewFileMode();
  int failure = WriteAll(fd, bytes);
  if (failure == 0 && ::fchmod(fd, mode) != 0) failure = errno;
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temporary.c_str(), destination.c_str()) != 0) failure = errno;
  if (failure != 0) {
    ::unlink(temporary.c_str());
    return failure;
  }
  // The rename itself reaches the disk with the directory; the file is whole either way.
  const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    ::fsync(directory_fd);
    ::close(directory_fd);
  }
  return 0;
}

// Writes into what `path` names as it is, as a device or FIFO takes it; the errno of the failing
// step, or 0.
int WriteInPlace(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  int failure = WriteAll(fd, bytes);
  if (::close(fd) != 0 && failure == 0) failure = errno;
  return failure;
}

}  // namespace

std::string WriteOutputFile(std::string_view option, const std::string& path, std::string_view bytes) {
  if (path == "-") {
    const int failure = WriteStandardOutput(bytes);
    return failure == 0 ? std::string() : Failure(option, path, failure, false);
  }
  struct stat info {};
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return Failure(option, path, EISDIR, false);
  // Only a regular file, or a name with none yet, is replaced: /dev/null stays a device.
  if ((exists && !S_ISREG(info.st_mode)) || ThroughDescriptorLinks(path)) {
    const int failure = WriteInPlace(path, bytes);
    return failure == 0 ? std::string() : Failure(option, path, failure, false);
  }
  const int failure = ReplaceFile(Destination(path), bytes);
  return failure == 0 ? std::string() : Failure(option, path, failure, exists);
}

}  // namespace magazin
