// The list behind every element list and the element order: a table of fixed blocks of
// 1000 entries, so an entry never moves once stored. A tool reads and walks the lists
// the module fills; appending and giving storage back are the module's own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <vector>

namespace JwwGaibu {

// The module's access to a list's storage (JwwGaibu/JwwListStore.h, not installed).
template <class T>
struct TJwwListStore;

// A list's first blocks come one by one from the heap, up to this many bytes of them,
// and its later ones in runs of pages (JwwGaibu/JwwListStore.h); 0 means one huge
// page's worth, the module's usual. A list whose entries come thousands at a time
// may begin its runs sooner.
template <class T>
inline constexpr std::size_t kJwwListHeapBytes = 0;

template <class T>
class TJwwList {
 public:
  // Entries in use, 0 to Count() - 1.
  std::int32_t Count() const noexcept { return count_; }
  // Entries of storage: 0, or the count rounded up to a multiple of 1000.
  std::int32_t Capacity() const noexcept {
    return static_cast<std::int32_t>(blocks_.size()) * kBlock;
  }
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

  struct TRun {  // a run of pages that holds blocks
    T* Start;
    std::size_t Bytes;
  };

  std::vector<T*> blocks_;
  std::vector<TRun> runs_;  // the storage of the blocks after the heap's, each given back whole
  // The entry the next append fills, and the end of its block; both null while the
  // list has no storage. Entries are only ever appended, so the last block is the one
  // being filled.
  T* next_ = nullptr;
  T* blockEnd_ = nullptr;
  T* spare_ = nullptr;           // the next unused block of the last run, if any
  std::size_t spareBlocks_ = 0;  // unused blocks of the last run
  std::size_t heapBlocks_ = 0;   // the first blocks, each taken alone from the heap
  T* last_ = nullptr;  // the last entry appended to fill, of a record that may hold storage
  std::int32_t count_ = 0;
  bool walkOnRelease_ = false;  // an entry may hold storage of its own
};

}  // namespace JwwGaibu
