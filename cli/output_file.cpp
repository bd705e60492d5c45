// The one way a run's output is written: whole or not at all, and "-" as standard output.
#include "cli/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>

#include "session/system_reasons.h"

namespace magazin {

namespace {

std::string FailureText(std::string_view option, const std::string& path, const std::string& reason, bool old_kept) {
  std::string message = "Die Ausgabe " + std::string(option) + " " + path;
  if (path == "-") message += " (die Standardausgabe)";
  message += " kann nicht geschrieben werden: " + reason;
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

// The descriptor of the run's own that `path` names, as /dev/stdout, /dev/fd/N and
// /proc/self/fd/N do (through links too): such an output goes to that descriptor, as "-" goes to
// standard output, so that what the shell made of it (a file opened for appending, a position in
// it) holds, and nothing else keeps a descriptor on a file the rename took the name from.
std::optional<int> DescriptorOf(std::string path) {
  constexpr int MaxLinks = 40;  // as the kernel follows them
  const std::string own = "/proc/" + std::to_string(::getpid()) + "/fd/";
  for (int links = 0; links <= MaxLinks; ++links) {
    if (path == "/dev/stdin") return STDIN_FILENO;
    if (path == "/dev/stdout") return STDOUT_FILENO;
    if (path == "/dev/stderr") return STDERR_FILENO;
    for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"), own}) {
      if (!path.starts_with(prefix)) continue;
      const std::string number = path.substr(prefix.size());
      if (number.empty() || number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
      }
      return std::stoi(number);
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return std::nullopt;
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0) return std::nullopt;
    target.resize(static_cast<std::size_t>(length));
    const std::size_t slash = path.find_last_of('/');
    path = target.starts_with('/') || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  return std::nullopt;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The permissions a new file would get from the umask, as fopen's file would have had.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// A file without a name in `directory`, where the system makes one (O_TMPFILE) and can give it a
// name later (through /proc/self/fd). -1 otherwise.
int NamelessFile(const std::string& directory) {
#ifdef O_TMPFILE
  if (::access("/proc/self/fd", X_OK) != 0) return -1;
  return ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#else
  (void)directory;
  return -1;
#endif
}

// Where the bytes of an output written in place are kept until the commit.
int KeepingFile() {
  const char* directory = std::getenv("TMPDIR");
  const std::string place = directory != nullptr && *directory != '\0' ? directory : "/tmp";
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

// A hidden name beside `destination`: a leading full stop, so that DOS never finds it; a long
// name is cut, so that it is no longer than a name may be; six random letters after it.
std::string HiddenName(const std::string& destination) {
  constexpr std::size_t NameRoom = 200;
  static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device random;
  std::uniform_int_distribution<std::size_t> letter(0, sizeof Letters - 2);
  std::string name = DirectoryOf(destination) + "/." + NameOf(destination).substr(0, NameRoom) + ".";
  for (int i = 0; i < 6; ++i) name += Letters[letter(random)];
  return name;
}

// The hidden files that have a name while an output is written, for a signal that ends the run
// to remove first. Only a handler of ours reads them, and only what is published whole.
constexpr int MaxNamed = 8;
char named_files[MaxNamed][PATH_MAX];
volatile std::sig_atomic_t named_used[MaxNamed];
int named_count = 0;
constexpr int EndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU};
constexpr int EndingCount = sizeof EndingSignals / sizeof EndingSignals[0];
struct sigaction ending_before[EndingCount];
bool ending_caught[EndingCount];

void RemoveNamedAndEnd(int signal_number) {
  for (int i = 0; i < MaxNamed; ++i) {
    if (named_used[i]) ::unlink(named_files[i]);
  }
  // Ended as the signal ends a run, once the handler returns.
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

// Puts `name` among the hidden files; its slot, or -1 when there is none (the name too long).
int AddNamed(const std::string& name) {
  if (name.size() >= PATH_MAX) return -1;
  for (int i = 0; i < MaxNamed; ++i) {
    if (named_used[i]) continue;
    std::memcpy(named_files[i], name.c_str(), name.size() + 1);
    named_used[i] = 1;
    if (named_count++ == 0) {
      // Only signals that would end the run now are caught: one ignored (nohup) stays ignored.
      for (int s = 0; s < EndingCount; ++s) {
        struct sigaction now {};
        ending_caught[s] = false;
        if (::sigaction(EndingSignals[s], nullptr, &now) != 0 || now.sa_handler != SIG_DFL) continue;
        struct sigaction catching {};
        catching.sa_handler = &RemoveNamedAndEnd;
        ::sigfillset(&catching.sa_mask);
        ending_caught[s] = ::sigaction(EndingSignals[s], &catching, &ending_before[s]) == 0;
      }
    }
    return i;
  }
  return -1;
}

void DropNamed(int slot) {
  if (slot < 0) return;
  named_used[slot] = 0;
  if (--named_count > 0) return;
  for (int s = 0; s < EndingCount; ++s) {
    if (ending_caught[s]) ::sigaction(EndingSignals[s], &ending_before[s], nullptr);
  }
}

int SlotOf(const std::string& name) {
  for (int i = 0; i < MaxNamed; ++i) {
    if (named_used[i] && name == named_files[i]) return i;
  }
  return -1;
}

// While any output is open, SIGXFSZ is ignored: a write past the size limit then fails with
// EFBIG, which is told, and the new file is removed.
int outputs_open = 0;
struct sigaction size_limit_before {};

}  // namespace

OutputFile::OutputFile(std::string_view option, const std::string& path) : option_(option), path_(path) {
  if (outputs_open++ == 0) {
    struct sigaction ignoring {};
    ignoring.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignoring, &size_limit_before);
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporary_.empty()) {
    if (!committed_) ::unlink(temporary_.c_str());
    DropNamed(SlotOf(temporary_));
  }
  if (--outputs_open == 0) ::sigaction(SIGXFSZ, &size_limit_before, nullptr);
}

std::unique_ptr<OutputFile> OutputFile::Open(std::string_view option, const std::string& path, std::string& failure,
                                             bool in_memory) {
  std::unique_ptr<OutputFile> output(new OutputFile(option, path));
  auto failed = [&](const std::string& reason, bool old_kept) {
    failure = FailureText(option, path, reason, old_kept);
    return nullptr;
  };
  if (path != "-") {
    if (const std::optional<int> descriptor = DescriptorOf(path)) {
      const int flags = ::fcntl(*descriptor, F_GETFL);
      if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
        return failed("der Deskriptor " + std::to_string(*descriptor) + " ist nicht zum Schreiben offen", false);
      }
      output->kind_ = Kind::Standard;
      output->descriptor_ = *descriptor;
      output->fd_ = in_memory ? -1 : KeepingFile();
      output->in_memory_ = output->fd_ < 0;
      return output;
    }
  }
  struct stat info {};
  const bool exists = path != "-" && ::stat(path.c_str(), &info) == 0;
  const int missing = errno;
  if (exists && S_ISDIR(info.st_mode)) return failed(SystemReason(EISDIR), false);
  if (exists && S_ISBLK(info.st_mode)) {
    return failed("das ist ein Blockgerät, und magazin schreibt keine Datenträger", false);
  }
  // Only these take the bytes as they come: /dev/null stays a device, a FIFO a FIFO.
  if (path == "-" || (exists && !S_ISREG(info.st_mode))) {
    output->kind_ = path == "-" ? Kind::Standard : Kind::InPlace;
    output->fd_ = in_memory ? -1 : KeepingFile();
    output->in_memory_ = output->fd_ < 0;
    return output;
  }
  output->destination_ = Destination(path);
  const std::string name = NameOf(output->destination_);
  // "NEU/" names no file: its directory is missing, or is none.
  if (name.empty()) return failed(SystemReason(exists ? EISDIR : missing), false);
  struct stat old_info {};
  output->exists_ = ::stat(output->destination_.c_str(), &old_info) == 0;
  if (output->exists_) {
    // As the shell would open it for writing: with the user's own rights.
    if (::faccessat(AT_FDCWD, output->destination_.c_str(), W_OK, AT_EACCESS) != 0) {
      return failed(SystemReason(errno), true);
    }
    if (old_info.st_nlink > 1) {
      return failed("die Datei hat " + std::to_string(old_info.st_nlink) +
                        " Namen (harte Links), und eine neue Datei an ihrer Stelle trennte sie von den anderen",
                    true);
    }
    output->mode_ = static_cast<mode_t>(old_info.st_mode & 0777);
    output->owner_ = old_info.st_uid;
    output->group_ = old_info.st_gid;
  } else {
    output->mode_ = NewFileMode();
  }
  const std::string directory = DirectoryOf(output->destination_);
  output->fd_ = NamelessFile(directory);
  if (output->fd_ < 0) {
    for (int attempt = 0; output->fd_ < 0; ++attempt) {
      const std::string hidden = HiddenName(output->destination_);
      // Named for a signal to remove before it is made, so that no moment leaves it behind.
      const int slot = AddNamed(hidden);
      output->fd_ = ::open(hidden.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (output->fd_ >= 0) {
        output->temporary_ = hidden;
        break;
      }
      const int error = errno;
      DropNamed(slot);
      if (error != EEXIST || attempt > 100) return failed(SystemReason(error), output->exists_);
    }
  }
  return output;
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
  return FailureText(option_, path_, SystemReason(error_number), kind_ == Kind::Replace && exists_);
}

int OutputFile::CommitInPlace() {
  int target = descriptor_;
  if (kind_ == Kind::Standard) {
    // What stdio holds of standard output goes first, so everything arrives in order.
    if (std::fflush(stdout) != 0) return errno;
  } else {
    target = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (target < 0) return errno;
  }
  int failure = in_memory_ ? WriteAll(target, buffer_) : CopyAll(fd_, target);
  if (kind_ == Kind::InPlace && ::close(target) != 0 && failure == 0) failure = errno;
  return failure;
}

int OutputFile::NameBeside() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0;; ++attempt) {
    const std::string hidden = HiddenName(destination_);
    const int slot = AddNamed(hidden);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporary_ = hidden;
      return 0;
    }
    const int error = errno;
    DropNamed(slot);
    if (error != EEXIST || attempt > 100) return error;
  }
}

int OutputFile::CommitReplace() {
  // The old file's owner and group where the user may give them (root may, and anyone the group
  // they are in), then its permissions, which a change of owner may have cut.
  if (exists_ && (owner_ != ::geteuid() || group_ != ::getegid())) {
    if (::fchown(fd_, owner_, group_) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), group_);
  }
  if (::fchmod(fd_, mode_) != 0) return errno;
  if (::fsync(fd_) != 0) return errno;
  if (temporary_.empty()) {
    // The nameless file gets the name it is to have: at once where there is none yet, else a
    // hidden name beside it first, renamed over the old.
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (!exists_ && ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, destination_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      committed_ = true;
    } else if (const int failure = NameBeside()) {
      return failure;
    }
  }
  const int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) return errno;
  if (!committed_ && ::rename(temporary_.c_str(), destination_.c_str()) != 0) return errno;
  committed_ = true;
  // The hidden name is gone with the rename: no signal is to remove what now stands there.
  if (!temporary_.empty()) DropNamed(SlotOf(temporary_));
  temporary_.clear();
  // The rename itself reaches the disk with the directory; the file is whole either way.
  const int directory_fd = ::open(DirectoryOf(destination_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
