// The one run every host goes through: its statuses, the host put back, what is printed.
#include "host/session.h"

#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/program_end.h"

namespace magazin {
namespace {

// Runs RunSession with a host that ends the run at its first poll, and compares the status, the
// text printed and the calls the host received. RunEnding builds that host inside the opening
// callback and gathers everything in an Outcome. The last two tests stop earlier, at a missing
// directory and at a callback that returns a message instead of a host.
const std::string Klein = MAGAZIN_FIXTURES "/klein";

// A host that ends the run at its first poll, in the way it is given, and notes what the session
// asked of it.
struct EndingHost : SessionHost {
  // `end` is expected to throw, as that is how a poll ends the run.
  explicit EndingHost(std::function<void()> end) : end_(std::move(end)) {}
  void Poll(Machine&, PollKind) override { end_(); }
  void Restore() override { ++*restored; }
  bool WriteEnd(const Machine&) override {
    ++*written;
    return write_succeeds;
  }
  std::function<void()> end_;
  // Pointers, because the session takes ownership of the host while the counts are read after the
  // run. Both must be set before the host is handed over, since Restore and WriteEnd write through
  // them unchecked.
  int* restored = nullptr;
  int* written = nullptr;
  bool write_succeeds = true;
};

struct Outcome {
  int status = -1;
  int restored = 0, written = 0;
  std::string out, err;
};

Outcome RunEnding(const std::string& issue, std::function<void()> end, bool write_succeeds = true) {
  Outcome outcome;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  // The callback returns either an open host or the reason there is none. Its captures by
  // reference are sound because RunSession returns before `outcome` does.
  outcome.status = RunSession({issue, "magazin", true}, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    auto host = std::make_unique<EndingHost>(end);
    host->restored = &outcome.restored;
    host->written = &outcome.written;
    host->write_succeeds = write_succeeds;
    return std::unique_ptr<SessionHost>(std::move(host));
  });
  outcome.out = ::testing::internal::GetCapturedStdout();
  outcome.err = ::testing::internal::GetCapturedStderr();
  return outcome;
}

// A ProgramEnd passes its status on, 130 included, after one WriteEnd; if that reports failure, a
// status of 0 becomes ExitUsage. Any other exception tried here skips WriteEnd, gives
// ExitInternalError and prints its what() text to standard error. Restore runs exactly once in all
// five cases.
TEST(SessionTest, EveryEndRestoresTheHostOnceAndGivesItsStatus) {
  struct Case {
    const char* what;
    std::function<void()> end;
    bool write_succeeds;
    int status, written;
    const char* err;
  };
  const Case cases[] = {
      {"the program's own end", [] { throw ProgramEnd{ExitLeft}; }, true, 0, 1, ""},
      {"an end the host could not write", [] { throw ProgramEnd{ExitLeft}; }, false, ExitUsage, 1, ""},
      {"Ctrl-C", [] { throw ProgramEnd{130}; }, true, 130, 1, ""},
      {"out of memory", [] { throw std::bad_alloc(); }, true, ExitInternalError, 0, "magazin: Interner Fehler: std::bad_alloc\n"},
      {"a fault of the host's", [] { throw std::runtime_error("kaputt"); }, true, ExitInternalError, 0,
       "magazin: Interner Fehler: kaputt\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome outcome = RunEnding(Klein, c.end, c.write_succeeds);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.restored, 1);
    EXPECT_EQ(outcome.written, c.written);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(outcome.out, "");  // the program printed nothing before its first wait
  }
}

TEST(SessionTest, AMissingIssueDirectoryOpensNoHost) {
  bool opened = false;
  ::testing::internal::CaptureStderr();
  const int status = RunSession({Klein + "/fehlt", "magazin", true}, [&]() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    // Must not be reached: the directory is checked before a host is opened, so a wrong path
    // leaves the terminal or window alone.
    opened = true;
    return std::string("nie");
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "magazin: Das Heftverzeichnis " + Klein + "/fehlt gibt es nicht.\n");
  EXPECT_EQ(status, ExitUsage);
  EXPECT_FALSE(opened);
}

TEST(SessionTest, AHostThatCannotOpenIsAWrongCall) {
  ::testing::internal::CaptureStderr();
  const int status = RunSession({Klein, "magazin", true}, []() -> std::variant<std::unique_ptr<SessionHost>, std::string> {
    // The returned text is printed after the "magazin: " prefix, and the call ends with the same
    // status as a missing directory.
    return std::string("Kein Terminal.");
  });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "magazin: Kein Terminal.\n");
  EXPECT_EQ(status, ExitUsage);
}

}  // namespace
}  // namespace magazin
