// The fuzz targets' corpora, replayed: each input that once found a fault, and each edge case
// put there by hand, runs through the same target body as in the fuzzer.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/targets.h"

namespace magazin {
namespace {

namespace fs = std::filesystem;

using Target = std::string (*)(const std::uint8_t*, std::size_t);

void Replay(const std::string& corpus, Target target) {
  const fs::path directory = fs::path(MAGAZIN_FIXTURES) / ".." / ".." / "fuzz" / "corpus" / corpus;
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(directory)) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  ASSERT_FALSE(inputs.empty()) << directory;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.filename().string());
    std::ifstream file(input, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    const std::string data = bytes.str();
    EXPECT_EQ(target(reinterpret_cast<const std::uint8_t*>(data.data()), data.size()), "");
  }
}

TEST(FuzzCorpusTest, TextLines) { Replay("text_lines", fuzz::TextLines); }
TEST(FuzzCorpusTest, ContentsFile) { Replay("contents_file", fuzz::ContentsFile); }
TEST(FuzzCorpusTest, HeadlessRun) { Replay("headless_run", fuzz::HeadlessRun); }
TEST(FuzzCorpusTest, Archive) { Replay("archive", fuzz::Archive); }
TEST(FuzzCorpusTest, Arj) { Replay("arj", fuzz::Arj); }
TEST(FuzzCorpusTest, FatImage) { Replay("fat", fuzz::FatImage); }

}  // namespace
}  // namespace magazin
