#include "base/place_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Everything the list answers must be what an array in the same order gives.
void expectOrder(const PlaceList& list, const std::vector<uint32_t>& order) {
    const int32_t n = static_cast<int32_t>(order.size());
    ASSERT_EQ(list.size(), n);
    if (n > 0) {
        EXPECT_EQ(list.first(), order[0]);
    }
    for (int32_t k = 0; k < n; ++k) {
        ASSERT_EQ(list.at(k), order[k]) << k;
        ASSERT_EQ(list.place(order[k]), k) << k;
        ASSERT_EQ(list.next(order[k]), order[(k + 1) % n]) << k;
        ASSERT_EQ(list.previous(order[k]), order[(k + n - 1) % n]) << k;
    }
    // The ids ordered by their values here: the point is where the values
    // reach the bound.
    for (int32_t bound = 0; bound <= n; bound += 1 + n / 7) {
        EXPECT_EQ(list.partitionPoint([&](uint32_t id) { return list.place(id) < bound; }), bound);
    }
}

// Runs of new ids, single ids and ids taken out before, put in and taken out
// anywhere, the ends included.
TEST(PlaceList, AnswersAsAnArrayInTheSameOrder) {
    std::mt19937 random(7);
    PlaceList list;
    std::vector<uint32_t> order, taken;
    uint32_t fresh = 0;
    for (int round = 0; round < 1500; ++round) {
        const uint32_t what = random() % 8;
        const int32_t size = static_cast<int32_t>(order.size());
        if (what < 2 && size > 0) {
            const int32_t k = static_cast<int32_t>(random() % static_cast<uint32_t>(size));
            taken.push_back(order[k]);
            order.erase(order.begin() + k);
            list.remove(taken.back());
        } else {
            const int32_t k = what == 2   ? 0
                              : what == 3 ? size
                                          : static_cast<int32_t>(random() % (size + 1));
            std::vector<uint32_t> ids;
            if (what == 4 && !taken.empty()) {
                ids.push_back(taken.back());
                taken.pop_back();
            } else {
                for (uint32_t r = 1 + random() % 6; r > 0; --r)
                    ids.push_back(fresh++);
            }
            order.insert(order.begin() + k, ids.begin(), ids.end());
            // One id goes in by itself, a run by its own way.
            if (ids.size() == 1) {
                list.insert(k, ids[0]);
            } else {
                list.insert(k, ids);
            }
        }
        expectOrder(list, order);
        if (testing::Test::HasFatalFailure())
            return;
    }
    EXPECT_GT(order.size(), 500u);
}

}  // namespace
