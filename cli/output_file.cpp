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

std::string FailureText(std::string_view option, const std::string& path, int error_number, bool old_kept) {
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

// A file without a name in `directory`, where the system makes one: O_TMPFILE. -1 otherwise.
int NamelessFile(const std::string& directory) {
#ifdef O_TMPFILE
  return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  (void)directory;
  return -1;
#endif
}

// Where the bytes of an output written in place are kept until the commit.
int KeepingFile() {
  const char* directory = std::getenv("TMPDIR");
  std::string place = directory != nullptr && *directory != '\0' ? directory : "/tmp";
  const int fd = NamelessFile(place);
  if (fd >= 0) return fd;
  std::string name = place + "/.magazin.XXXXXX";
  const int named = ::mkostemp(name.data(), O_CLOEXEC);
  if (named >= 0) ::unlink(name.c_str());
  return named;
}

// All the bytes of `from`, from its start, to `to`; the errno of the failing step, or 0.
int CopyAll(int from, int to) {
  if (::lseek(from, 0, SEEK_SET) != 0) return errno;
  std::string block(64 * 1024, '\0');
  for (;;) {
    const ssize_t got = ::read(from, block.data(), block.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const int failure = WriteAll(to, std::string_view(block.data(), static_cast<std::size_t>(got)))) return failure;
  }
}

// Above this the bytes written go to the file.
constexpr std::size_t BufferBytes = 64 * 1024;

}  // namespace

std::unique_ptr<OutputFile> OutputFile::Open(std::string_view option, const std::string& path, std::string& failure,
                                             bool in_memory) {
  std::unique_ptr<OutputFile> output(new OutputFile(option, path));
  auto failed = [&](int error_number, bool old_kept) {
    failure = FailureText(option, path, error_number, old_kept);
    return nullptr;
  };
  struct stat info {};
  const bool exists = path != "-" && ::stat(path.c_str(), &info) == 0;
  if (exists && S_ISDIR(info.st_mode)) return failed(EISDIR, false);
  // Only a regular file, or a name with none yet, is replaced: /dev/null stays a device.
  if (path == "-" || (exists && !S_ISREG(info.st_mode)) || ThroughDescriptorLinks(path)) {
    output->kind_ = path == "-" ? Kind::Standard : Kind::InPlace;
    output->fd_ = in_memory ? -1 : KeepingFile();
    output->in_memory_ = output->fd_ < 0;
    return output;
  }
  output->destination_ = Destination(path);
  struct stat old_info {};
  output->exists_ = ::stat(output->destination_.c_str(), &old_info) == 0;
  output->mode_ = output->exists_ ? static_cast<mode_t>(old_info.st_mode & 0777) : NewFileMode();
  const std::string directory = DirectoryOf(output->destination_);
  const std::string name = output->destination_.substr(output->destination_.find_last_of('/') + 1);
  if (name.empty()) return failed(EISDIR, false);
  output->fd_ = NamelessFile(directory);
  if (output->fd_ < 0) {
    // Hidden (a leading full stop), so that DOS never finds it should a crash leave it behind; a
    // long name is cut, so that the new file's name is no longer than a name may be.
    constexpr std::size_t NameRoom = 200;
    output->temporary_ = directory + "/." + name.substr(0, NameRoom) + ".XXXXXX";
    output->fd_ = ::mkostemp(output->temporary_.data(), O_CLOEXEC);
    if (output->fd_ < 0) return failed(errno, output->exists_);
  }
  return output;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

void OutputFile::Write(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= BufferBytes) Flush();
}

void OutputFile::Flush() {
  if (in_memory_) return;
  if (error_ == 0) error_ = WriteAll(fd_, buffer_);
  buffer_.clear();
}

std::string OutputFile::Failure(int error_number) const {
  return FailureText(option_, path_, error_number, kind_ == Kind::Replace && exists_);
}

int OutputFile::CommitInPlace() {
  int target = STDOUT_FILENO;
  if (kind_ == Kind::Standard) {
    // What stdio holds of standard output goes first, so everything arrives in order.
    if (std::fflush(stdout) != 0) return errno;
  } else {
    target = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (target < 0) return errno;
  }
  int failure = in_memory_ ? WriteAll(target, buffer_) : CopyAll(fd_, target);
  if (target != STDOUT_FILENO && ::close(target) != 0 && failure == 0) failure = errno;
  return failure;
}

int OutputFile::CommitReplace() {
  if (::fchmod(fd_, mode_) != 0) return errno;
  if (::fsync(fd_) != 0) return errno;
  const std::string directory = DirectoryOf(destination_);
  if (temporary_.empty()) {
    // The nameless file gets the name it is to have: at once where there is none yet, else a
    // name beside it first, renamed over the old.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (!exists_ && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, destination_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      committed_ = true;
    } else {
      const std::string name = destination_.substr(destination_.find_last_of('/') + 1);
      constexpr std::size_t NameRoom = 200;
      for (int attempt = 0; temporary_.empty(); ++attempt) {
        std::string candidate = directory + "/." + name.substr(0, NameRoom) + ".XXXXXX";
        // A free name, taken at once by linkat, which refuses one that was taken meanwhile.
        const int made = ::mkostemp(candidate.data(), O_CLOEXEC);
        if (made < 0) return errno;
        ::close(made);
        ::unlink(candidate.c_str());
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
          temporary_ = candidate;
        } else if (errno != EEXIST || attempt > 100) {
          return errno;
        }
      }
    }
  }
  if (::close(fd_) != 0) {
    fd_ = -1;
    return errno;
  }
  fd_ = -1;
  if (!committed_ && ::rename(temporary_.c_str(), destination_.c_str()) != 0) return errno;
  committed_ = true;
  // The rename itself reaches the disk with the directory; the file is whole either way.
  const int directory_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_fd >= 0) {
    ::fsync(directory_fd);
    ::close(directory_fd);
  }
  return 0;
}

std::string OutputFile::Commit() {
  Flush();
  int failure = error_;
  if (failure == 0) failure = kind_ == Kind::Replace ? CommitReplace() : CommitInPlace();
  return failure == 0 ? std::string() : Failure(failure);
}

std::string WriteOutputFile(std::string_view option, const std::string& path, std::string_view bytes) {
  std::string failure;
  // The bytes are all here already: no file keeps them for an output written in place.
  std::unique_ptr<OutputFile> output = OutputFile::Open(option, path, failure, true);
  if (!output) return failure;
  output->Write(bytes);
  return output->Commit();
}

}  // namespace magazin
