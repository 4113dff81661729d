/*
 * Turns the README's text into command blocks that tests can look up by marker and split into
 * words. ReadmeBlocks walks the lines with one index, which the inner loop moves past each block
 * it gathers. BlockToRun hands back a pointer into the caller's vector, so that vector must
 * outlive the pointer and stay unchanged.
 */
#include "tests/readme/readme_blocks.h"

#include <sstream>

namespace {

// A line shorter than four characters compares unequal rather than throwing.
bool Indented(const std::string& line) { return line.compare(0, 4, "    ") == 0; }

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

std::string MarkerOf(const std::string& line) {
  static const std::string open = "<!-- readme-test:", close = "-->";
  const size_t at = line.find(open);
  const size_t end = line.rfind(close);
  // The last test keeps the length below from wrapping when the close comes before the marker's
  // text.
  if (at == std::string::npos || end == std::string::npos || end < at + open.size()) return "";
  std::string marker = line.substr(at + open.size(), end - at - open.size());
  const size_t first = marker.find_first_not_of(' ');
  const size_t last = marker.find_last_not_of(' ');
  return first == std::string::npos ? "" : marker.substr(first, last - first + 1);
}

}  // namespace

std::vector<ReadmeBlock> ReadmeBlocks(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<ReadmeBlock> blocks;
  size_t i = 0;
  while (i < lines.size()) {
    // A block starts after a blank line that does not itself end a block.
    if (!Indented(lines[i]) || Blank(lines[i]) || i == 0 || !Blank(lines[i - 1])) {
      ++i;
      continue;
    }
    ReadmeBlock block;
    block.Line = static_cast<int>(i) + 1;
    // The line directly above is blank, so the marker stands two lines up.
    if (i >= 2) block.Marker = MarkerOf(lines[i - 2]);
    while (i < lines.size()) {
      if (Indented(lines[i]) && !Blank(lines[i])) {
        block.Lines.push_back(lines[i].substr(4));
      } else if (Blank(lines[i]) && i + 1 < lines.size() && Indented(lines[i + 1]) &&
                 !Blank(lines[i + 1])) {
        // A single blank line stays in the block only if an indented line follows; two in a row
        // end it.
        block.Lines.push_back("");
      } else {
        break;
      }
      ++i;
    }
    blocks.push_back(block);
  }
  return blocks;
}

const ReadmeBlock* BlockToRun(const std::vector<ReadmeBlock>& blocks, const std::string& name) {
  for (const ReadmeBlock& block : blocks) {
    if (block.Marker == "run " + name) return &block;
  }
  return nullptr;
}

std::vector<std::string> CommandWords(const std::string& line) {
  std::vector<std::string> words;
  std::stringstream in(line.substr(0, line.find('#')));
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}
