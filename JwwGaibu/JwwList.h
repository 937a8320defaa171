// The one growable list behind every element list, the element order and the output
// buffer. Storage grows in blocks of 1000 entries, and an entry never moves once
// stored: the list is a table of fixed blocks, so n appends cost O(n).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace JwwGaibu {

template <class T>
class TJwwList {
 public:
  static constexpr std::int32_t kBlock = 1000;

  std::int32_t Count() const noexcept { return count_; }
  // Entries of storage: 0, or the count rounded up to a multiple of 1000.
  std::int32_t Capacity() const noexcept {
    return static_cast<std::int32_t>(blocks_.size()) * kBlock;
  }

  TJwwList() = default;
  // The list points into its own blocks: it is neither copied nor moved.
  TJwwList(const TJwwList&) = delete;
  TJwwList& operator=(const TJwwList&) = delete;

  // Appends one value-initialised entry and returns it. A failed allocation throws
  // std::bad_alloc and leaves the list as it was.
  T& Add() {
    MakeRoom();
    ++count_;
    return *next_++;
  }

  // Obtains the storage the next Add() needs, without appending: two lists can then
  // be grown together or not at all. Throws std::bad_alloc; the count never changes.
  void MakeRoom() {
    if (next_ == blockEnd_) {
      blocks_.push_back(std::make_unique<T[]>(kBlock));
      next_ = blocks_.back().get();
      blockEnd_ = next_ + kBlock;
    }
  }

  T& operator[](std::int32_t i) noexcept { return At(i); }
  const T& operator[](std::int32_t i) const noexcept {
    return blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }

  // Empties the list and gives its storage back; the count is 0 afterwards.
  void Release() noexcept {
    count_ = 0;
    next_ = nullptr;
    blockEnd_ = nullptr;
    blocks_.clear();
    blocks_.shrink_to_fit();
  }

  template <class F>
  void ForEach(F&& f) const {
    for (std::int32_t i = 0; i < count_; ++i) f((*this)[i]);
  }

 private:
  T& At(std::int32_t i) noexcept {
    return blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  // The entry the next Add() returns, and the end of its block; both null while the
  // list has no storage. Entries are only ever appended, so the last block is the one
  // being filled.
  T* next_ = nullptr;
  T* blockEnd_ = nullptr;
  std::int32_t count_ = 0;
};

}  // namespace JwwGaibu
