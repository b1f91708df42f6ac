// The command-line scan of the program entry. The input is an argument vector:
// words separated by 0 bytes, after the program's own name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "agent/CommandLine.h"
#include "agent/SharedObjects.h"
#include "skills/ForwardKick.h"
#include "strategy/SetplayConfiguration.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::keepArtifactsInBuildTree(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words{"teamagent"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(data[i]));
    }
  }
  if (size > 0) words.push_back(word);

  // Each word a block of its own, so that reading past one is caught.
  std::vector<std::vector<char>> blocks;
  std::vector<const char*> argv;
  blocks.reserve(words.size());
  for (const std::string& w : words) {
    blocks.emplace_back(w.begin(), w.end());
    blocks.back().push_back('\0');
    argv.push_back(blocks.back().data());
  }
  argv.push_back(nullptr);

  CommandLine options;
  const int status = options.parse(static_cast<int>(words.size()), argv.data());
  if (status != -1 && status != 0 && status != 2) __builtin_trap();
  if (status == -1) (void)options.modelFile();

  // Options that take effect at once are put back for the next input.
  agent::setStdoutIsRewardChannel(false);
  SetplayConfiguration::setHighLevelSkillToOptimize("");
  ForwardKick::kickDelta = 0;
  return 0;
}
