// What the benchmarks of the start-up and the viewer share: a machine on an issue directory whose
// every run ends at its first wait for input.
#pragma once

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "program/app/main_sequence.h"
#include "program/core/program_state.h"
#include "session/rom_font.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "program/viewer/show_article.h"
#include "volume/directory_volume.h"

namespace magazin::bench {

// Ends a run at the first wait for input.
class StopAtFirstPoll final : public InputHost {
 public:
  void Poll(Machine&, PollKind) override { throw ProgramEnd{ExitLeft}; }
};

inline MachineConfig ConfigFor(const std::filesystem::path& issue) {
  static const RomFont font = MakeRomFont();
  MachineConfig config;
  config.volume = std::make_shared<DirectoryVolume>(issue.string());
  config.environment = BuildEnvironmentBlock({"PATH=C:\\DOS"}, "C:\\MAGAZIN.EXE");
  config.rom_font = font;
  return config;
}

// A machine and its program, with the host that stops them at the first wait.
struct StoppingPc {
  explicit StoppingPc(const MachineConfig& config) : machine(config), program(machine) { machine.SetHost(&host); }

  // The start-up, up to the menu's first wait: false when it ended another way.
  bool StartUp() {
    try {
      RunMainSequence(program);
    } catch (const ProgramEnd& end) {
      return end.status == ExitLeft;
    }
    return false;
  }
  // An article loaded and shown, up to its first wait.
  void Show(const std::string& name) {
    try {
      ShowArticle(program, name);
    } catch (const ProgramEnd&) {
    }
  }

  StopAtFirstPoll host;
  Machine machine;
  Program program;
};

// The start-up, from a new machine to the menu's first wait for input, once an iteration.
inline void StartUpToFirstWait(benchmark::State& state, const std::filesystem::path& issue) {
  const MachineConfig config = ConfigFor(issue);
  for (auto _ : state) {
    StoppingPc pc(config);
    if (!pc.StartUp()) state.SkipWithError("the start-up did not reach the menu");
  }
}

}  // namespace magazin::bench
