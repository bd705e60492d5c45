// What the program's tests share: a machine on an issue directory of the test's own (empty until
// the test writes into it), and the helpers that write an issue's files and read the screen back.
#pragma once

#include <cstdint>

#include <gtest/gtest.h>

#include "fake_machine.h"
#include "platform/machine.h"
#include "platform/program_end.h"
#include "platform/video_memory.h"

namespace magazin {

using testing::AttributeAt;
using testing::CharAt;
using testing::CrLf;
using testing::RowText;
using testing::RunUntilEnd;
using testing::TempDirectory;
using testing::TestPc;

class ProgramTest : public ::testing::Test {
 protected:
  // Every cell a letter, yellow on blue, as a screen the viewer opens over: what it does not
  // draw stays recognisable.
  void PutMenuLikeScreen() {
    for (int offset = 0; offset < VideoBytes; offset += 2) {
      machine.video.WriteWord(offset, static_cast<std::uint16_t>(0x1E00 | ('a' + offset / 2 % 26)));
    }
  }

  TempDirectory issue;
  TestPc pc{issue.Path()};
  Machine& machine = pc.machine;
};

}  // namespace magazin
