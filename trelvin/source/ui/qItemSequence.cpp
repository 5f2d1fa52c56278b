// The items of a list in blocks of at most kBlock pointers, with the
// position each block starts at, so that finding a position is a binary
// search over the blocks and inserting moves one block's pointers.

#include <algorithm>

#include "qList.h"

namespace qSh {

qItemSequence::~qItemSequence() {
  for (auto& block : blocks_)
    for (qLItem* item : block) delete item;
}

std::size_t qItemSequence::blockOf(int pos, int& within) const {
  // The last block starting at or before the position.
  auto after = std::upper_bound(starts_.begin(), starts_.end(), pos);
  std::size_t block = static_cast<std::size_t>(after - starts_.begin()) - 1;
  within = pos - starts_[block];
  return block;
}

void qItemSequence::recountFrom(std::size_t block) {
  starts_.resize(blocks_.size());
  int start = block == 0 ? 0 : starts_[block - 1] + int(blocks_[block - 1].size());
  for (std::size_t b = block; b < blocks_.size(); ++b) {
    starts_[b] = start;
    start += int(blocks_[b].size());
  }
}

qLItem* qItemSequence::at(int pos) const {
  int within = 0;
  std::size_t block = blockOf(pos, within);
  return blocks_[block][std::size_t(within)];
}

void qItemSequence::insert(int pos, qLItem* item) {
  if (blocks_.empty()) {
    blocks_.emplace_back();
    starts_.push_back(0);
  }
  int within = 0;
  std::size_t block;
  if (pos >= count_) {  // at the end: into the last block
    block = blocks_.size() - 1;
    within = int(blocks_[block].size());
  } else {
    block = blockOf(pos, within);
  }
  std::vector<qLItem*>& items = blocks_[block];
  items.insert(items.begin() + within, item);
  ++count_;
  if (items.size() > kBlock) {
    // A full block splits in two halves.
    std::vector<qLItem*> upper(items.begin() + std::ptrdiff_t(kBlock / 2), items.end());
    items.resize(kBlock / 2);
    blocks_.insert(blocks_.begin() + std::ptrdiff_t(block) + 1, std::move(upper));
  }
  recountFrom(block);
}

qLItem* qItemSequence::take(int pos) {
  int within = 0;
  std::size_t block = blockOf(pos, within);
  std::vector<qLItem*>& items = blocks_[block];
  qLItem* item = items[std::size_t(within)];
  items.erase(items.begin() + within);
  --count_;
  if (items.empty() && blocks_.size() > 1) {
    blocks_.erase(blocks_.begin() + std::ptrdiff_t(block));
    if (block == blocks_.size()) {
      starts_.pop_back();
      return item;
    }
  }
  recountFrom(block);
  return item;
}

}  // namespace qSh
