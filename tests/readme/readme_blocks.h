// The README's indented command blocks and the marker line above each, which
// says how the tests check it: "<!-- readme-test: run NAME -->" for a block
// that a test named NAME runs, "<!-- readme-test: skip: REASON -->" for one
// that needs a display, root, Windows or hours.
#ifndef GOSSAMIRE_TESTS_README_README_BLOCKS_H
#define GOSSAMIRE_TESTS_README_README_BLOCKS_H

#include <string>
#include <vector>

struct ReadmeBlock {
  int Line = 0;        // of the block's first line, from 1
  std::string Marker;  // what follows "readme-test:" ("" when there is no marker)
  std::vector<std::string> Lines;  // without their four-space indent
};

std::vector<ReadmeBlock> ReadmeBlocks(const std::string& text);

// The block whose marker is "run name"; nullptr when there is none.
const ReadmeBlock* BlockToRun(const std::vector<ReadmeBlock>& blocks, const std::string& name);

// A command line's words: split at blanks, up to a "#" comment.
std::vector<std::string> CommandWords(const std::string& line);

#endif
