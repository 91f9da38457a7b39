#pragma once
// A list of distinct ids in an order that changes by insertions and removals
// anywhere, where the list also answers at which place an id stands: a tree
// by place (a treap whose priorities are a hash of the ids, so that its shape
// follows from the ids and the order alone). Every operation costs the
// logarithm of the list's length, where a plain array moves its whole tail
// on each insertion and searches it for a place.

#include <cstdint>
#include <span>
#include <vector>

class PlaceList {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    int32_t size() const { return static_cast<int32_t>(sizeOf(root_)); }

    // Puts the ids, in their order, before place k (at the end for
    // k = size()). None of them may be in the list already.
    void insert(int32_t k, std::span<const uint32_t> ids);
    void insert(int32_t k, uint32_t id);
    // Takes the id out of the list.
    void remove(uint32_t id);

    // The place of an id in the list, and the id at place k.
    int32_t place(uint32_t id) const;
    uint32_t at(int32_t k) const;
    // The id after id, the first one after the last; the id before id, the
    // last one before the first.
    uint32_t next(uint32_t id) const;
    uint32_t previous(uint32_t id) const;
    uint32_t first() const { return leftmost(root_); }

    // The first place whose id fails before(id), for a list where every id
    // that passes comes before every id that fails (as std::partition_point).
    template <typename Before>
    int32_t partitionPoint(Before&& before) const {
        uint32_t k = 0;
        for (uint32_t n = root_; n != kNone;) {
            if (before(n)) {
                k += sizeOf(nodes_[n].left) + 1;
                n = nodes_[n].right;
            } else {
                n = nodes_[n].left;
            }
        }
        return static_cast<int32_t>(k);
    }

  private:
    struct Node {
        uint32_t left = kNone, right = kNone, parent = kNone;
        uint32_t size = 1;
        uint32_t priority = 0;
    };

    uint32_t sizeOf(uint32_t n) const { return n == kNone ? 0 : nodes_[n].size; }
    uint32_t leftmost(uint32_t n) const;
    uint32_t rightmost(uint32_t n) const;
    uint32_t& link(uint32_t n);
    void setLeft(uint32_t n, uint32_t child);
    void setRight(uint32_t n, uint32_t child);
    void resize(uint32_t n);
    void make(uint32_t id);
    uint32_t chain(std::span<const uint32_t> ids);
    uint32_t join(uint32_t a, uint32_t b);
    void split(uint32_t tree, uint32_t k, uint32_t& head, uint32_t& tail);

    std::vector<Node> nodes_;  // by id
    uint32_t root_ = kNone;
};
