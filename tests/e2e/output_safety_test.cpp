// What a headless run writes, and where it may not: outputs replaced whole or not at all, never
// onto the issue or onto each other, and output that is lost is an error.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "fake_machine.h"

namespace magazin {
namespace {

using testing::ReadFile;

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::RunProgram;
using testing::TempDirectory;

const std::string Klein = MAGAZIN_FIXTURES "/klein";

std::string ReadAll(int fd) {
  std::string text;
  ::lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

// How the child the program runs in is set up beyond RunProgram's: where standard output goes
// (a file of its own when empty), and the largest file it may write, as a full disk stops it.
struct Surroundings {
  std::string standard_output;
  rlim_t file_size = RLIM_INFINITY;
  bool size_signal_ignored = true;  // as the shell may leave SIGXFSZ, or at its default
  uid_t user = 0;                   // run as this user instead, when not 0 (the tests run as root)
};

ProgramRun RunIn(const Surroundings& surroundings, const std::vector<std::string>& arguments) {
  std::string out_path = (fs::temp_directory_path() / "magazin-out-XXXXXX").string();
  std::string err_path = (fs::temp_directory_path() / "magazin-err-XXXXXX").string();
  const int out_fd = surroundings.standard_output.empty() ? ::mkstemp(out_path.data())
                                                          : ::open(surroundings.standard_output.c_str(), O_WRONLY);
  const int err_fd = ::mkstemp(err_path.data());
  std::vector<std::string> all{MAGAZIN_PROGRAM};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environment = testing::Utf8Environment();
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  ProgramRun run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out_fd, STDOUT_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    const rlimit limit{surroundings.file_size, surroundings.file_size};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // Ignored, the limit makes a write fail with EFBIG, as ENOSPC makes it on a full disk.
    ::signal(SIGXFSZ, surroundings.size_signal_ignored ? SIG_IGN : SIG_DFL);
    if (surroundings.user != 0 && ::setuid(surroundings.user) != 0) ::_exit(126);
    ::execve(MAGAZIN_PROGRAM, argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (surroundings.standard_output.empty()) {
    run.out = ReadAll(out_fd);
    ::unlink(out_path.c_str());
  }
  run.err = ReadAll(err_fd);
  ::close(out_fd);
  ::close(err_fd);
  ::unlink(err_path.c_str());
  return run;
}

// Everything under a directory: each file's bytes, each link's target.
std::map<std::string, std::string> Tree(const fs::path& top) {
  std::map<std::string, std::string> tree;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
    const std::string name = entry.path().lexically_relative(top).string();
    if (entry.is_symlink()) {
      tree[name] = "-> " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_regular_file()) {
      tree[name] = ReadFile(entry.path());
    } else {
      tree[name] = "(directory)";
    }
  }
  return tree;
}

TEST(OutputSafetyTest, AWriteThatFailsHalfWayKeepsTheOldFile) {
  struct Case {
    const char* option;
    bool old_file;
  };
  const Case cases[] = {{"--dump", true}, {"--text", true}, {"--screenshot", true}, {"--text", false}};
  for (const bool ignored : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.option) + (c.old_file ? " over an old file" : " as a new file") +
                   (ignored ? ", SIGXFSZ ignored" : ", SIGXFSZ at its default"));
      TempDirectory out;
      const fs::path target = out.Path() / "screen.out";
      if (c.old_file) out.Write("screen.out", "alt\n");
      // Every output is larger than this; the messages on standard error are not.
      ProgramRun run = RunIn(Surroundings{"", 1024, ignored},
                             {"--headless", "--input", "Down", c.option, target.string(), Klein});
      EXPECT_EQ(run.status, 2);
      EXPECT_EQ(run.err, "magazin: Die Ausgabe " + std::string(c.option) + " " + target.string() +
                             " kann nicht geschrieben werden: die Datei wird zu groß" +
                             (c.old_file ? "; die alte Datei bleibt, wie sie war" : "") + ".\n");
      // Nothing beside it: the new file that did not get whole is gone.
      const std::map<std::string, std::string> expected =
          c.old_file ? std::map<std::string, std::string>{{"screen.out", "alt\n"}} : std::map<std::string, std::string>{};
      EXPECT_EQ(Tree(out.Path()), expected);
    }
  }
}

TEST(OutputSafetyTest, AnOutputReplacesTheFileALinkLeadsToAndKeepsItsPermissions) {
  TempDirectory out;
  const fs::path real = out.Write("real.txt", "alt\n");
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("real.txt", out.Path() / "link.txt");
  ProgramRun run = RunProgram({"--headless", "--input", "Down", "--text", (out.Path() / "link.txt").string(), Klein});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::map<std::string, std::string> tree = Tree(out.Path());
  EXPECT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree.at("link.txt"), "-> real.txt");
  EXPECT_EQ(tree.at("real.txt"), RunProgram({"--headless", "--input", "Down", "--text", "-", Klein}).out);
  EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(OutputSafetyTest, AnOutputOntoTheIssueOrAnotherOutputIsRefusedBeforeTheRun) {
  // "@" stands for the test's directory: the issue in HEFT, an archive of it, outputs in out.
  TempDirectory top;
  const fs::path heft = top.Path() / "HEFT";
  fs::create_directories(heft);
  for (const fs::directory_entry& entry : fs::directory_iterator(Klein)) {
    fs::copy_file(entry.path(), heft / entry.path().filename());
  }
  fs::create_directories(top.Path() / "out");
  fs::create_symlink("../HEFT/MAGAZIN.INI", top.Path() / "out" / "link.txt");
  fs::create_hard_link(heft / "EINS.TXT", top.Path() / "out" / "hard.txt");
  fs::create_directory_symlink("HEFT", top.Path() / "heftlink");
  // Links planted in the issue: one leading out, one leading nowhere at a name the issue reads,
  // one to a directory outside.
  top.Write("out/ziel.txt", "fremd\n");
  fs::create_symlink("../out/ziel.txt", heft / "raus.txt");
  fs::create_symlink("../nirgends", heft / "FEHLT.TXT");
  fs::create_directory_symlink("../out", heft / "ordner");
  // A shelf: the outputs of its second issue are refused as its first's.
  top.Write("regal/HEFT1/MAGAZIN.INI", testing::CrLf({"Heft eins", "EINS.TXT  Eins"}));
  top.Write("regal/HEFT1/EINS.TXT", "eins\r\n");
  top.Write("regal/HEFT2/MAGAZIN.INI", testing::CrLf({"Heft zwei", "NEU.TXT  Noch nicht da"}));
  top.Write("regal/HEFT2/FILE_ID.DIZ", "zwei\r\n");
  const bool archive = std::system(("tar cf '" + (top.Path() / "heft.tar").string() + "' -C '" + top.Path().string() +
                                    "' HEFT >/dev/null 2>&1").c_str()) == 0;
  const std::map<std::string, std::string> before = Tree(top.Path());

  const std::string issue_file = " gehört zum Heft; magazin schreibt nicht ins Heft.";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;  // after "magazin: Die Ausgabe"
  };
  const std::vector<Case> cases = {
      {"the contents file", {"--text", "@/HEFT/MAGAZIN.INI", "@/HEFT"}, " --text @/HEFT/MAGAZIN.INI" + issue_file},
      {"spelt with . and ..", {"--dump", "@/out/../HEFT/./MAGAZIN.INI", "@/HEFT"},
       " --dump @/out/../HEFT/./MAGAZIN.INI" + issue_file},
      {"by a link", {"--text", "@/out/link.txt", "@/HEFT"}, " --text @/out/link.txt" + issue_file},
      {"the issue given by a link", {"--text", "@/HEFT/MAGAZIN.INI", "@/heftlink"},
       " --text @/HEFT/MAGAZIN.INI" + issue_file},
      {"FILE_ID.DIZ", {"--screenshot", "@/HEFT/FILE_ID.DIZ", "@/HEFT"}, " --screenshot @/HEFT/FILE_ID.DIZ" + issue_file},
      {"an article", {"--text", "@/HEFT/ZWEI.TXT", "@/HEFT"}, " --text @/HEFT/ZWEI.TXT" + issue_file},
      {"an article by a hard link", {"--dump", "@/out/hard.txt", "@/HEFT"}, " --dump @/out/hard.txt" + issue_file},
      {"the issue directory", {"--text", "@/HEFT", "@/HEFT"}, " --text @/HEFT" + issue_file},
      {"an article the contents file names, missing as yet, in other letters", {"--text", "@/HEFT/fehlt.txt", "@/HEFT"},
       " --text @/HEFT/fehlt.txt ist eine Datei, die das Heft liest; magazin schreibt nicht ins Heft."},
      {"the same file twice", {"--text", "@/out/a.txt", "--dump", "@/out/./a.txt", "@/HEFT"},
       "n --dump @/out/./a.txt und --text @/out/a.txt sind dieselbe Datei; jede braucht ihre eigene."},
      {"standard output twice", {"--text", "-", "--dump", "-", "@/HEFT"},
       "n --dump und --text gehen beide auf die Standardausgabe; nur eine kann dorthin."},
      {"a link in the issue that leads out", {"--text", "@/HEFT/raus.txt", "@/HEFT"},
       " --text @/HEFT/raus.txt führt über einen Link im Heft; magazin schreibt nicht durch Links im Heft."},
      {"a dangling link at a name the issue reads", {"--text", "@/HEFT/FEHLT.TXT", "@/HEFT"},
       " --text @/HEFT/FEHLT.TXT führt über einen Link im Heft; magazin schreibt nicht durch Links im Heft."},
      {"through a directory link in the issue", {"--text", "@/HEFT/ordner/neu.txt", "@/HEFT"},
       " --text @/HEFT/ordner/neu.txt führt über einen Link im Heft; magazin schreibt nicht durch Links im Heft."},
      {"a name another issue of the shelf reads, missing as yet", {"--text", "@/regal/HEFT2/neu.txt", "@/regal"},
       " --text @/regal/HEFT2/neu.txt ist eine Datei, die das Heft liest; magazin schreibt nicht ins Heft."},
      {"another issue's FILE_ID.DIZ", {"--dump", "@/regal/HEFT2/FILE_ID.DIZ", "@/regal"},
       " --dump @/regal/HEFT2/FILE_ID.DIZ gehört zum Heft; magazin schreibt nicht ins Heft."},
  };
  std::vector<Case> all = cases;
  if (archive) {
    all.push_back({"the archive given as the issue", {"--text", "@/heft.tar", "@/heft.tar"},
                   " --text @/heft.tar ist das Archiv des Hefts; magazin schreibt nicht ins Heft."});
    all.push_back({"the archive, a folder in it given", {"--dump", "@/out/../heft.tar", "@/heft.tar/HEFT"},
                   " --dump @/out/../heft.tar ist das Archiv des Hefts; magazin schreibt nicht ins Heft."});
  }
  auto placed = [&](std::string text) {
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + 1)) {
      text.replace(at, 1, top.Path().string());
    }
    return text;
  };
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments{"--headless", "--input", "Down"};
    for (const std::string& argument : c.arguments) arguments.push_back(placed(argument));
    ProgramRun run = RunProgram(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, placed("magazin: Die Ausgabe" + c.message + "\n"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Tree(top.Path()), before);
  }

  // A file of a name the issue does not read may go into its directory; two outputs, two files.
  ProgramRun beside = RunProgram({"--headless", "--input", "Down", "--text", (heft / "bild.txt").string(), "--dump",
                                  (heft / "bild.bin").string(), heft.string()});
  EXPECT_EQ(beside.status, 0) << beside.err;
  EXPECT_TRUE(fs::exists(heft / "bild.txt"));
  EXPECT_TRUE(fs::exists(heft / "bild.bin"));
}

TEST(OutputSafetyTest, StandardOutputThatCannotTakeTheOutputIsAnError) {
  const std::string full = "kann nicht geschrieben werden: kein Platz mehr auf dem Datenträger.\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"--headless", "--input", "Esc", Klein}, "magazin: Die Standardausgabe " + full},
      {{"--help"}, "magazin: Die Standardausgabe " + full},
      {{"--version"}, "magazin: Die Standardausgabe " + full},
      {{"--headless", "--input", "Down", "--text", "-", Klein}, "magazin: Die Ausgabe --text - (die Standardausgabe) " + full},
      {{"--headless", "--input", "Down", "--dump", "-", Klein}, "magazin: Die Ausgabe --dump - (die Standardausgabe) " + full},
      {{"--headless", "--input", "Down", "--screenshot", "-", Klein},
       "magazin: Die Ausgabe --screenshot - (die Standardausgabe) " + full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ProgramRun run = RunIn(Surroundings{"/dev/full", RLIM_INFINITY}, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(OutputSafetyTest, StandardOutputOntoAFileOfTheIssueIsRefused) {
  TempDirectory top;
  fs::copy(Klein, top.Path() / "HEFT");
  const fs::path article = top.Path() / "HEFT" / "EINS.TXT";
  const std::string before = ReadFile(article);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--export-text", "-"}, std::vector<std::string>{"--headless", "--text", "-"}}) {
    SCOPED_TRACE(arguments.front());
    std::vector<std::string> all = arguments;
    all.push_back((top.Path() / "HEFT").string());
    const ProgramRun run = RunIn(Surroundings{article.string()}, all);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "magazin: Die Ausgabe " + arguments[arguments.size() - 2] +
                           " - (die Standardausgabe) gehört zum Heft; magazin schreibt nicht ins Heft.\n")
        << run.err;
    EXPECT_EQ(ReadFile(article), before);
  }
}

TEST(OutputSafetyTest, AnOutputOntoARunsOwnDescriptorGoesThroughIt) {
  // /dev/stdout onto a file the shell opened for appending: appended, the file itself kept, as
  // a new file renamed over its name would not be.
  TempDirectory out;
  const fs::path log = out.Write("log.txt", "vorher\n");
  struct stat before {};
  ASSERT_EQ(::stat(log.c_str(), &before), 0);
  for (const char* name : {"/dev/stdout", "/dev/fd/1"}) {
    SCOPED_TRACE(name);
    const std::string command = "LC_ALL=C.UTF-8 '" MAGAZIN_PROGRAM "' --export-text " + std::string(name) + " '" +
                                Klein + "' >> '" + log.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  const std::string text = RunProgram({"--export-text", "-", Klein}).out;
  EXPECT_EQ(ReadFile(log), "vorher\n" + text + text);
  struct stat after {};
  ASSERT_EQ(::stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);

  // One that is not open is told of in German (the run has only what the test has open).
  ASSERT_EQ(::fcntl(999, F_GETFD), -1);
  const ProgramRun closed = RunProgram({"--export-text", "/dev/fd/999", Klein});
  EXPECT_EQ(closed.status, 2);
  EXPECT_EQ(closed.err, "magazin: Die Ausgabe --export-text /dev/fd/999 kann nicht geschrieben werden: der Deskriptor "
                        "999 ist nicht zum Schreiben offen.\n");
}

TEST(OutputSafetyTest, AnOutputKeepsWriteProtectionOwnerAndHardLinksAsTheShellWould) {
  TempDirectory out;
  fs::permissions(out.Path(), fs::perms::all);  // for the user the run may take below
  const fs::path locked = out.Write("gesperrt.txt", "alt\n");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const fs::path linked = out.Write("verlinkt.txt", "alt\n");
  fs::permissions(linked, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  fs::create_hard_link(linked, out.Path() / "zwilling.txt");
  const std::string cannot = " kann nicht geschrieben werden: ";
  const std::string kept = "; die alte Datei bleibt, wie sie war.\n";
  // As root the shell writes a read-only file too: the run is then another user's.
  const uid_t user = ::geteuid() == 0 ? 65534 : 0;
  const struct {
    const char* what;
    std::string path;
    std::string err;  // after "magazin: Die Ausgabe --export-text PATH"
  } cases[] = {
      {"a file the user may not write", locked.string(), cannot + "keine Berechtigung" + kept},
      {"a file with a second name", linked.string(),
       cannot + "die Datei hat 2 Namen (harte Links), und eine neue Datei an ihrer Stelle trennte sie von den anderen" +
           kept},
      {"a directory that is not there", (out.Path() / "neu").string() + "/",
       cannot + "die Datei oder ihr Verzeichnis gibt es nicht.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> before = Tree(out.Path());
    const ProgramRun run = RunIn(Surroundings{"", RLIM_INFINITY, true, user}, {"--export-text", c.path, Klein});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "magazin: Die Ausgabe --export-text " + c.path + c.err);
    EXPECT_EQ(Tree(out.Path()), before);
  }

  // A file the user may write is replaced with its permissions, and (where the user may give
  // them, as root may) its owner and group.
  const fs::path theirs = out.Write("fremd.txt", "alt\n");
  fs::permissions(theirs, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
  }
  const ProgramRun run = RunProgram({"--export-text", theirs.string(), Klein});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(ReadFile(theirs), "alt\n");
  struct stat info {};
  ASSERT_EQ(::stat(theirs.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
  }
}

TEST(OutputSafetyTest, AnExportKilledWhileWritingLeavesNothing) {
  // A shelf whose page takes a while: 5 issues of 100 articles of 2000 lines, one file by many
  // names.
  TempDirectory shelf;
  const fs::path article =
      shelf.Write("A.TXT", testing::CrLf(std::vector<std::string>(2000, std::string(70, 'x'))));
  std::vector<std::string> contents{"Dickes Heft"};
  for (int i = 1; i <= 100; ++i) contents.push_back("A" + std::to_string(i) + ".TXT  Artikel " + std::to_string(i));
  for (int issue = 1; issue <= 5; ++issue) {
    const std::string folder = "HEFT" + std::to_string(issue);
    shelf.Write(folder + "/MAGAZIN.INI", testing::CrLf(contents));
    for (int i = 1; i <= 100; ++i) fs::create_hard_link(article, shelf.Path() / folder / ("A" + std::to_string(i) + ".TXT"));
  }
  fs::remove(article);
  // Without /proc (a mount namespace of its own, where the system allows one) the new file
  // cannot be given a name later: it has a hidden one, which a catchable signal removes.
  const bool namespaces = std::system("unshare -m sh -c 'umount -l /proc' >/dev/null 2>&1") == 0;
  const struct {
    const char* what;
    bool without_proc;
    int signal_number;
  } cases[] = {
      {"SIGKILL", false, SIGKILL},
      {"SIGTERM, no nameless file", true, SIGTERM},
      {"SIGINT, no nameless file", true, SIGINT},
      {"SIGHUP, no nameless file", true, SIGHUP},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.without_proc && !namespaces) {
      std::cout << "übersprungen: " << c.what << " (unshare -m geht hier nicht)\n";
      continue;
    }
    TempDirectory out;
    out.Write("seite.html", "alt\n");
    const std::map<std::string, std::string> before = Tree(out.Path());
    const std::string target = (out.Path() / "seite.html").string();

    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
      if (c.without_proc) {
        // unshare and sh each run the next in their own place: the pid stays the program's.
        ::execl("/usr/bin/unshare", "unshare", "-m", "sh", "-c",
                "umount -l /proc && exec \"$0\" --export-html \"$1\" \"$2\"", MAGAZIN_PROGRAM, target.c_str(),
                shelf.Path().c_str(), nullptr);
      } else {
        ::execl(MAGAZIN_PROGRAM, MAGAZIN_PROGRAM, "--export-html", target.c_str(), shelf.Path().c_str(), nullptr);
      }
      ::_exit(127);
    }
    // Ended once its new file holds some of the page: a descriptor of the run's on a file in
    // the output's directory.
    bool writing = false;
    for (int wait = 0; wait < 5000 && !writing; ++wait) {
      std::error_code error;
      for (const fs::directory_entry& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        struct stat info {};
        const std::string shown = fs::read_symlink(fd.path(), error).string();
        if (shown.starts_with(out.Path().string()) && ::stat(fd.path().c_str(), &info) == 0 && info.st_size > 0) {
          writing = true;
        }
      }
      if (!writing) ::usleep(1000);
    }
    ::kill(pid, c.signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(writing) << "die Ausgabe wurde nie geschrieben";
    ASSERT_TRUE(WIFSIGNALED(status)) << "der Lauf endete nicht durch das Signal: " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(Tree(out.Path()), before);
  }
}

}  // namespace
}  // namespace magazin
