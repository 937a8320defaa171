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

  // Appends one value-initialised entry and returns it. A failed allocation throws
  // std::bad_alloc and leaves the list as it was.
  T& Add() {
    MakeRoom();
    T& entry = At(count_);
    ++count_;
    return entry;
  }

  // Obtains the storage the next Add() needs, without appending: two lists can then
  // be grown together or not at all. Throws std::bad_alloc; the count never changes.
  void MakeRoom() {
    if (count_ == Capacity()) {
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(std::make_unique<T[]>(kBlock));
    }
  }

  T& operator[](std::int32_t i) noexcept { return At(i); }
  const T& operator[](std::int32_t i) const noexcept {
    return blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }

  // Empties the list and gives its storage back; the count is 0 afterwards.
  void Release() noexcept {
    count_ = 0;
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
  std::int32_t count_ = 0;
};

}  // namespace JwwGaibu
