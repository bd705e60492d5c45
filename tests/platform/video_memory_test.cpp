// Video memory: 4480 bytes, and nothing outside them can be written or read.
#include "platform/video_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace magazin {
namespace {

TEST(VideoMemoryTest, AccessOutsideTheScreenIsDropped) {
  VideoMemory video;
  video.Fill(0x1E41);
  const auto before = video.ReadBlock();

  for (int offset : {-1, -2, -160, VideoBytes, VideoBytes + 1, 1 << 20, -(1 << 20)}) {
    SCOPED_TRACE("offset " + std::to_string(offset));
    video.WriteByte(offset, 0x55);
    if (offset != -1) video.WriteWord(offset, 0x5555);  // a word at -1 reaches byte 0; see below
    EXPECT_EQ(video.ReadByte(offset), 0);
  }
  EXPECT_EQ(video.ReadBlock(), before);

  // A word straddling an end writes and reads the half that is inside.
  video.WriteWord(VideoBytes - 1, 0xBBAA);
  EXPECT_EQ(video.ReadByte(VideoBytes - 1), 0xAA);
  EXPECT_EQ(video.ReadWord(VideoBytes - 1), 0x00AA);
  video.WriteWord(-1, 0xDDCC);
  EXPECT_EQ(video.ReadByte(0), 0xDD);
  EXPECT_EQ(video.ReadWord(-1), 0xDD00);
  auto after = video.ReadBlock();
  EXPECT_TRUE(std::equal(after.begin() + 1, after.end() - 1, before.begin() + 1));
}

TEST(VideoMemoryTest, CellsLieCharacterThenAttribute) {
  VideoMemory video;
  EXPECT_EQ(CellOffset(1, 1), 0);
  EXPECT_EQ(CellOffset(28, 80), VideoBytes - 2);
  video.WriteWord(CellOffset(2, 3), 0x4F58);
  EXPECT_EQ(video.ReadByte(164), 0x58);
  EXPECT_EQ(video.ReadByte(165), 0x4F);
  EXPECT_EQ(video.ReadWord(164), 0x4F58);
}

}  // namespace
}  // namespace magazin
