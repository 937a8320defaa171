// The list behind every element list and the element order: a table of fixed blocks of
// 1000 entries, so an entry never moves once stored. A tool reads and walks the lists
// the module fills; appending and giving storage back are the module's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>

namespace JwwGaibu {

// The module's side of a list: appending and giving storage back, and the storage's
// bookkeeping (JwwGaibu/internal/JwwListStore.h, not installed).
template <class T>
struct TJwwListStore;
template <class T>
struct TJwwListStorage;

template <class T>
class TJwwList {
 public:
  // Entries in use, 0 to Count() - 1.
  std::int32_t Count() const noexcept { return count_; }
  // Entries of storage: 0, or the count rounded up to a multiple of 1000.
  std::int32_t Capacity() const noexcept { return blockCount_ * kBlock; }
  // Entry i, for 0 <= i < Count(); not checked.
  const T& operator[](std::int32_t i) const noexcept {
    return blocks_[static_cast<std::size_t>(i / kBlock)][static_cast<std::size_t>(i % kBlock)];
  }
  // f(entry) for each entry in order.
  template <class F>
  void ForEach(F&& f) const {
    for (std::int32_t i = 0; i < count_; ++i) f((*this)[i]);
  }

  // The list as a range of its entries, read-only: `for (const auto& c : EntCircles)`.
  // An iterator is a position: it stays valid while the list grows.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    const_iterator() = default;
    reference operator*() const noexcept { return (*list_)[i_]; }
    pointer operator->() const noexcept { return &(*list_)[i_]; }
    reference operator[](difference_type n) const noexcept {
      return (*list_)[static_cast<std::int32_t>(i_ + n)];
    }
    const_iterator& operator++() noexcept { return ++i_, *this; }
    const_iterator operator++(int) noexcept { return {list_, i_++}; }
    const_iterator& operator--() noexcept { return --i_, *this; }
    const_iterator operator--(int) noexcept { return {list_, i_--}; }
    const_iterator& operator+=(difference_type n) noexcept {
      i_ = static_cast<std::int32_t>(i_ + n);
      return *this;
    }
    const_iterator& operator-=(difference_type n) noexcept { return *this += -n; }
    friend const_iterator operator+(const_iterator a, difference_type n) noexcept { return a += n; }
    friend const_iterator operator+(difference_type n, const_iterator a) noexcept { return a += n; }
    friend const_iterator operator-(const_iterator a, difference_type n) noexcept { return a -= n; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) noexcept {
      return a.i_ - b.i_;
    }
    // Comparisons by position: the header is for C++17 tools as well, so no <=>.
    friend bool operator==(const const_iterator& a, const const_iterator& b) noexcept {
      return a.i_ == b.i_;
    }
    friend bool operator!=(const const_iterator& a, const const_iterator& b) noexcept {
      return a.i_ != b.i_;
    }
    friend bool operator<(const const_iterator& a, const const_iterator& b) noexcept {
      return a.i_ < b.i_;
    }
    friend bool operator>(const const_iterator& a, const const_iterator& b) noexcept {
      return b < a;
    }
    friend bool operator<=(const const_iterator& a, const const_iterator& b) noexcept {
      return !(b < a);
    }
    friend bool operator>=(const const_iterator& a, const const_iterator& b) noexcept {
      return !(a < b);
    }

   private:
    friend class TJwwList;
    const_iterator(const TJwwList* list, std::int32_t i) noexcept : list_(list), i_(i) {}
    const TJwwList* list_ = nullptr;
    std::int32_t i_ = 0;
  };
  using iterator = const_iterator;
  using value_type = T;
  using size_type = std::size_t;

  const_iterator begin() const noexcept { return {this, 0}; }
  const_iterator end() const noexcept { return {this, count_}; }
  std::size_t size() const noexcept { return static_cast<std::size_t>(count_); }
  bool empty() const noexcept { return count_ == 0; }
  // Entry i; throws std::out_of_range outside 0 to Count() - 1.
  const T& at(std::int32_t i) const {
    if (i < 0 || i >= count_) throw std::out_of_range("TJwwList::at: no such entry");
    return (*this)[i];
  }

  TJwwList() = default;
  // The list points into its own blocks: it is neither copied nor moved.
  TJwwList(const TJwwList&) = delete;
  TJwwList& operator=(const TJwwList&) = delete;
  ~TJwwList();

 private:
  friend struct TJwwListStore<T>;
  static constexpr std::int32_t kBlock = 1000;

  // Where the entries lie, kBlock of them a block: what inline indexing reads. Null
  // while the list has no storage.
  T* const* blocks_ = nullptr;
  std::int32_t blockCount_ = 0;
  std::int32_t count_ = 0;
  TJwwListStorage<T>* storage_ = nullptr;  // the module's own, null with no storage
};

}  // namespace JwwGaibu
