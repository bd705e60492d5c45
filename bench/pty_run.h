// A program on a pseudo-terminal of its own, for the benchmarks that set the reader beside less:
// its output read and counted as a terminal would, its processor time once it has ended.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

class PtyRun {
 public:
  PtyRun(const std::vector<std::string>& argv, const std::vector<std::string>& environment, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) {
      std::perror("forkpty");
      std::exit(2);
    }
    if (pid_ == 0) {
      std::vector<char*> args, envp;
      for (const std::string& argument : argv) args.push_back(const_cast<char*>(argument.c_str()));
      for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
      args.push_back(nullptr);
      envp.push_back(nullptr);
      ::execve(args[0], args.data(), envp.data());
      ::_exit(127);
    }
  }
  ~PtyRun() {
    End();
    ::close(master_);
  }
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // The bytes written from now until the program has been quiet for `quiet`; `last_byte` is
  // when the last of them came.
  std::size_t Settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(300),
                     std::chrono::steady_clock::time_point* last_byte = nullptr) {
    std::size_t total = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buffer[65536];
    for (pollfd ready{master_, POLLIN, 0};
         ::poll(&ready, 1, static_cast<int>(quiet.count())) > 0 && std::chrono::steady_clock::now() < deadline;) {
      ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      if (last_byte != nullptr) *last_byte = std::chrono::steady_clock::now();
      total += static_cast<std::size_t>(count);
      output_.append(buffer, static_cast<std::size_t>(count));
    }
    return total;
  }
  void Write(std::string_view bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::perror("write");
  }
  std::size_t Send(std::string_view bytes) {
    Write(bytes);
    return Settle();
  }
  // Down as the terminal sends it: SS3 B in application cursor mode (DECCKM), else CSI B.
  std::string_view Down() const {
    const std::size_t on = output_.rfind("\x1b[?1h"), off = output_.rfind("\x1b[?1l");
    const bool application = on != std::string::npos && (off == std::string::npos || off < on);
    return application ? "\x1bOB" : "\x1b[B";
  }
  std::size_t SendDown() { return Send(Down()); }
  std::size_t SendPageDown() { return Send("\x1b[6~"); }

  // Ends the program; the processor time it used in all, in milliseconds.
  double End() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      rusage usage{};
      ::wait4(pid_, nullptr, 0, &usage);
      pid_ = -1;
      cpu_ms_ = 1000.0 * static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    }
    return cpu_ms_;
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
  double cpu_ms_ = 0;
  std::string output_;
};

}  // namespace bench
