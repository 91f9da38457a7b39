/*
 * Keeps ids in a binary tree whose in-order walk is the list, with each node's place worked out
 * from subtree sizes instead of being stored. Insertions and removals are built from split, which
 * cuts a tree at a place, and join, which glues two trees in order. Both keep a parent's priority
 * at or above its children's, which is what holds the depth down. Nodes refer to each other by id,
 * not by pointer, so the links survive when nodes_ grows.
 */
#include "base/place_list.h"

namespace {

// Both multipliers are odd and each shift-xor can be undone, so distinct ids get distinct
// priorities and no tie can make the shape depend on the order of operations.
uint32_t priorityOf(uint32_t id) {
    uint32_t h = id * 0x9E3779B9u;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    return h;
}

}  // namespace

void PlaceList::insert(int32_t k, std::span<const uint32_t> ids) {
    uint32_t head = kNone, tail = kNone;
    split(root_, static_cast<uint32_t>(k), head, tail);
    root_ = join(join(head, chain(ids)), tail);
}

// A node is put in where it belongs by its priority, on the way down to
// place k; what was below it there is parted around it.
void PlaceList::insert(int32_t k, uint32_t id) {
    // Comes first because the descent compares against the new node's priority.
    make(id);
    const uint32_t priority = nodes_[id].priority;
    uint32_t parent = kNone;
    uint32_t below = root_;
    bool leftOf = false;
    uint32_t rest = static_cast<uint32_t>(k);
    while (below != kNone && nodes_[below].priority >= priority) {
        // The new node will end up below this one, so its size is raised on the way down and needs
        // no second pass.
        ++nodes_[below].size;
        parent = below;
        const uint32_t left = sizeOf(nodes_[below].left);
        leftOf = rest <= left;
        if (leftOf) {
            below = nodes_[below].left;
        } else {
            // Going right skips the left subtree and the node itself: with 3 ids on the left,
            // place 5 becomes place 1 on the right.
            rest -= left + 1;
            below = nodes_[below].right;
        }
    }
    uint32_t head = kNone, tail = kNone;
    split(below, rest, head, tail);
    setLeft(id, head);
    setRight(id, tail);
    resize(id);
    if (parent == kNone) {
        root_ = id;
    } else if (leftOf) {
        setLeft(parent, id);
    } else {
        setRight(parent, id);
    }
}

void PlaceList::remove(uint32_t id) {
    // The id must be in the list. Its two subtrees, joined, take its position under the same
    // parent, and each ancestor then counts one id less.
    const uint32_t parent = nodes_[id].parent;
    const uint32_t rest = join(nodes_[id].left, nodes_[id].right);
    link(id) = rest;
    if (rest != kNone)
        nodes_[rest].parent = parent;
    for (uint32_t n = parent; n != kNone; n = nodes_[n].parent)
        --nodes_[n].size;
}

// The link that holds node n: its parent's, or the root.
uint32_t& PlaceList::link(uint32_t n) {
    const uint32_t parent = nodes_[n].parent;
    if (parent == kNone)
        return root_;
    return nodes_[parent].left == n ? nodes_[parent].left : nodes_[parent].right;
}

// Counts the ids before this one: its left subtree, then, for each step up from a right child, the
// parent and the parent's left subtree.
int32_t PlaceList::place(uint32_t id) const {
    uint32_t k = sizeOf(nodes_[id].left);
    for (uint32_t n = id; nodes_[n].parent != kNone; n = nodes_[n].parent) {
        const Node& up = nodes_[nodes_[n].parent];
        if (up.right == n)
            k += sizeOf(up.left) + 1;
    }
    return static_cast<int32_t>(k);
}

// k must lie from 0 to size() - 1, as the loop ends only on reaching that place.
uint32_t PlaceList::at(int32_t k) const {
    uint32_t n = root_;
    uint32_t rest = static_cast<uint32_t>(k);
    for (;;) {
        const uint32_t left = sizeOf(nodes_[n].left);
        if (rest == left)
            return n;
        if (rest < left) {
            n = nodes_[n].left;
        } else {
            rest -= left + 1;
            n = nodes_[n].right;
        }
    }
}

uint32_t PlaceList::next(uint32_t id) const {
    if (nodes_[id].right != kNone)
        return leftmost(nodes_[id].right);
    // With no right subtree, the successor is the first ancestor reached from a left child.
    // Climbing to the root without one means id was last, so the list wraps round.
    uint32_t n = id;
    while (nodes_[n].parent != kNone && nodes_[nodes_[n].parent].right == n)
        n = nodes_[n].parent;
    return nodes_[n].parent != kNone ? nodes_[n].parent : leftmost(root_);
}

uint32_t PlaceList::previous(uint32_t id) const {
    if (nodes_[id].left != kNone)
        return rightmost(nodes_[id].left);
    uint32_t n = id;
    while (nodes_[n].parent != kNone && nodes_[nodes_[n].parent].left == n)
        n = nodes_[n].parent;
    return nodes_[n].parent != kNone ? nodes_[n].parent : rightmost(root_);
}

uint32_t PlaceList::rightmost(uint32_t n) const {
    while (nodes_[n].right != kNone)
        n = nodes_[n].right;
    return n;
}

uint32_t PlaceList::leftmost(uint32_t n) const {
    while (nodes_[n].left != kNone)
        n = nodes_[n].left;
    return n;
}

// Links both ways but leaves n's size alone; callers that change what n holds must call resize
// afterwards.
void PlaceList::setLeft(uint32_t n, uint32_t child) {
    nodes_[n].left = child;
    if (child != kNone)
        nodes_[child].parent = n;
}

void PlaceList::setRight(uint32_t n, uint32_t child) {
    nodes_[n].right = child;
    if (child != kNone)
        nodes_[child].parent = n;
}

void PlaceList::resize(uint32_t n) {
    nodes_[n].size = sizeOf(nodes_[n].left) + sizeOf(nodes_[n].right) + 1;
}

// The tree of the ids in order: new nodes, joined one by one at the end,
// which walks down the right side only.
uint32_t PlaceList::chain(std::span<const uint32_t> ids) {
    uint32_t tree = kNone;
    for (uint32_t id : ids) {
        make(id);
        tree = join(tree, id);
    }
    return tree;
}

// A node of its own for id.
void PlaceList::make(uint32_t id) {
    if (id >= nodes_.size())
        nodes_.resize(static_cast<size_t>(id) + 1);
    // Clears links left over from an earlier stay in the list, so a removed id can be inserted
    // again.
    nodes_[id] = Node{};
    nodes_[id].priority = priorityOf(id);
}

// The tree of a's ids followed by b's; its root has no parent.
uint32_t PlaceList::join(uint32_t a, uint32_t b) {
    if (a == kNone || b == kNone) {
        const uint32_t only = a == kNone ? b : a;
        if (only != kNone)
            nodes_[only].parent = kNone;
        return only;
    }
    // The root with the higher priority stays on top, and the other tree is joined into the side
    // facing it, which keeps a's ids before b's.
    if (nodes_[a].priority >= nodes_[b].priority) {
        setRight(a, join(nodes_[a].right, b));
        resize(a);
        nodes_[a].parent = kNone;
        return a;
    }
    setLeft(b, join(a, nodes_[b].left));
    resize(b);
    nodes_[b].parent = kNone;
    return b;
}

// Parts the tree into its first k ids (head) and the rest (tail), both roots
// without a parent.
void PlaceList::split(uint32_t tree, uint32_t k, uint32_t& head, uint32_t& tail) {
    if (tree == kNone) {
        head = tail = kNone;
        return;
    }
    uint32_t rest = kNone;
    const uint32_t left = sizeOf(nodes_[tree].left);
    // The root stands at place left, so it belongs to the tail when k <= left. With 3 ids on the
    // left and k = 2, the left subtree is cut at 2 and its remaining id hangs back under the root.
    if (k <= left) {
        split(nodes_[tree].left, k, head, rest);
        setLeft(tree, rest);
        tail = tree;
    } else {
        split(nodes_[tree].right, k - left - 1, rest, tail);
        setRight(tree, rest);
        head = tree;
    }
    // Has to wait until the cut-off remainder is linked back, because the size is summed from the
    // children.
    resize(tree);
    if (head != kNone)
        nodes_[head].parent = kNone;
    if (tail != kNone)
        nodes_[tail].parent = kNone;
}
