// The batched swaps of libsvm's kernel cache leave the cache exactly as
// libsvm's swap_index one by one does: the values and length of every
// head, the LRU order, the free size and the columns given up, on random
// caches and random swap sequences, in batches of any capacity, alone and
// on a team.
#include "libsvm/cache_swaps.h"
#include "libsvm/kernel_columns.h"
#include "threads/thread_team.h"

#include "alloc_failure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace {

// libsvm's head_t.
struct head_t {
    head_t *prev, *next;
    float *data;
    int len;
};

// A cache as libsvm's Cache holds it, with the columns it gave up.
struct cache {
    std::vector<head_t> head;
    head_t lru_head;
    long int size;
    std::vector<int> given_up;  // the column of each, in the order given up

    cache() = default;
    cache(const cache &) = delete;
    ~cache()
    {
        for (head_t &h : head)
            delete[] h.data;
    }
};

// Value row of column c: the column's number and the row, exact in a float.
float value(int l, int c, int row)
{
    return (float)(c * l + row);
}

// Each cached column has its own number, from its values.
int column_of(int l, const float *data)
{
    return (int)data[0] / l;
}

// A cache of l heads: head h holds column h with lengths[h] values (0:
// none), the cached ones in the LRU order of order.
void build(cache &c, int l, const std::vector<int> &lengths, const std::vector<int> &order,
           long int size)
{
    c.head.assign(l, head_t{nullptr, nullptr, nullptr, 0});
    c.lru_head.next = c.lru_head.prev = &c.lru_head;
    for (int h : order) {
        c.head[h].len = lengths[h];
        c.head[h].data = new float[lengths[h]];
        for (int row = 0; row < lengths[h]; row++)
            c.head[h].data[row] = value(l, h, row);
        cache_lru_insert(&c.lru_head, &c.head[h]);
    }
    c.size = size;
}

void release_into(cache &c, float *data)
{
    c.given_up.push_back(column_of((int)c.head.size(), data));
    delete[] data;
}

// libsvm's Cache::swap_index.
void swap_one(cache &c, int i, int j)
{
    if (i == j)
        return;
    head_t *head = c.head.data();
    if (head[i].len)
        cache_lru_delete(&head[i]);
    if (head[j].len)
        cache_lru_delete(&head[j]);
    std::swap(head[i].data, head[j].data);
    std::swap(head[i].len, head[j].len);
    if (head[i].len)
        cache_lru_insert(&c.lru_head, &head[i]);
    if (head[j].len)
        cache_lru_insert(&c.lru_head, &head[j]);
    if (i > j)
        std::swap(i, j);
    for (head_t *h = c.lru_head.next; h != &c.lru_head;) {
        head_t *next = h->next;
        if (h->len > i) {
            if (h->len > j) {
                std::swap(h->data[i], h->data[j]);
            } else {
                cache_lru_delete(h);
                release_into(c, h->data);
                c.size += h->len;
                h->data = nullptr;
                h->len = 0;
            }
        }
        h = next;
    }
}

void swap_batched(cache &c, struct cache_swaps *batch, const std::vector<std::pair<int, int>> &swaps)
{
    auto release = [&c](float *data) { release_into(c, data); };
    for (const auto &swap : swaps)
        cache_swaps_record(batch, swap.first, swap.second, c.head.data(), &c.lru_head, &c.size,
                           release);
    cache_swaps_apply(batch, c.head.data(), &c.lru_head, &c.size, release);
}

void expect_same(const cache &expected, const cache &actual)
{
    int l = (int)expected.head.size();
    for (int h = 0; h < l; h++) {
        ASSERT_EQ(expected.head[h].len, actual.head[h].len) << "head " << h;
        ASSERT_EQ(expected.head[h].data == nullptr, actual.head[h].data == nullptr) << "head " << h;
        for (int row = 0; row < expected.head[h].len; row++)
            ASSERT_EQ(expected.head[h].data[row], actual.head[h].data[row])
                << "head " << h << " row " << row;
    }
    std::vector<int> expected_order, actual_order;
    for (const head_t *h = expected.lru_head.next; h != &expected.lru_head; h = h->next)
        expected_order.push_back((int)(h - expected.head.data()));
    for (const head_t *h = actual.lru_head.next; h != &actual.lru_head; h = h->next)
        actual_order.push_back((int)(h - actual.head.data()));
    EXPECT_EQ(expected_order, actual_order);
    EXPECT_EQ(expected.size, actual.size);
    // Within one swap the give-ups may come in another order.
    std::vector<int> expected_given_up = expected.given_up, actual_given_up = actual.given_up;
    std::sort(expected_given_up.begin(), expected_given_up.end());
    std::sort(actual_given_up.begin(), actual_given_up.end());
    EXPECT_EQ(expected_given_up, actual_given_up);
}

// Random lengths, most of them long, for about a fraction cached of the
// heads, in a random LRU order.
void random_cache(std::mt19937 &random, int l, double cached, std::vector<int> &lengths,
                  std::vector<int> &order)
{
    lengths.assign(l, 0);
    order.clear();
    std::uniform_real_distribution<double> unit(0, 1);
    for (int h = 0; h < l; h++) {
        if (unit(random) >= cached)
            continue;
        double shape = unit(random);
        lengths[h] = shape < 0.4 ? l : shape < 0.7 ? l - (int)(random() % std::max(1, l / 4))
                                                   : 1 + (int)(random() % l);
        order.push_back(h);
    }
    std::shuffle(order.begin(), order.end(), random);
}

// Any pairs, an index with itself and repeated indexes included, or a
// shrinking's sequence: (i, a) with i rising and a falling, i < a.
std::vector<std::pair<int, int>> random_swaps(std::mt19937 &random, int l, bool shrinking)
{
    std::vector<std::pair<int, int>> swaps;
    if (shrinking) {
        int active = l - (int)(random() % (l / 8 + 1));
        for (int i = 0; i < active; i++)
            if (random() % 3 == 0) {
                active -= 1 + (int)(random() % 3);
                if (active <= i)
                    break;
                swaps.push_back({i, active});
            }
    } else {
        int count = (int)(random() % (2 * l + 1));
        for (int k = 0; k < count; k++)
            swaps.push_back({(int)(random() % l), (int)(random() % l)});
    }
    return swaps;
}

void check_random_runs(int runs, int l_max, bool large)
{
    std::mt19937 random(large ? 2112 : 1221);
    for (int run = 0; run < runs; run++) {
        int l = large ? l_max - (int)(random() % 100) : 1 + (int)(random() % l_max);
        std::vector<int> lengths, order;
        random_cache(random, l, large ? 0.7 : (random() % 5) / 4.0, lengths, order);
        int capacity = random() % 4 == 0 ? 1 + (int)(random() % (l + 1)) : l;
        long int size = (long int)(random() % 1000);
        cache expected, actual;
        build(expected, l, lengths, order, size);
        build(actual, l, lengths, order, size);
        // A cache keeps its batch from one shrinking to the next.
        struct cache_swaps *batch = cache_swaps_create(l, capacity);
        ASSERT_NE(nullptr, batch);
        for (int round = 0; round < 3; round++) {
            std::vector<std::pair<int, int>> swaps = random_swaps(random, l, run % 2 == 0);
            SCOPED_TRACE(::testing::Message() << "run " << run << ", l " << l << ", capacity "
                                              << capacity << ", round " << round << ", "
                                              << swaps.size() << " swaps");
            for (const auto &swap : swaps)
                swap_one(expected, swap.first, swap.second);
            swap_batched(actual, batch, swaps);
            expect_same(expected, actual);
            if (::testing::Test::HasFatalFailure())
                break;
        }
        cache_swaps_destroy(batch);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

TEST(CacheSwaps, BatchLeavesTheCacheAsSwapsOneByOne)
{
    check_random_runs(3000, 40, false);
}

// Enough columns and swaps that the batch is split among the team's
// threads, and long columns, as in a training.
TEST(CacheSwaps, BatchOnATeamLeavesTheCacheAsSwapsOneByOne)
{
    struct thread_team *team = nullptr;
    ASSERT_EQ(0, thread_team_start(4, &team));
    if (team == nullptr)
        GTEST_SKIP() << "no worker could be started";
    struct thread_team *before = kernel_team_lend(team);
    check_random_runs(12, 1200, true);
    kernel_team_lend(before);
    thread_team_stop(team);
}

TEST(CacheSwaps, NoBatchWhenItsMemoryCannotBeAllocated)
{
    alloc_failure_arm(1);
    long live = alloc_live_blocks();
    EXPECT_EQ(nullptr, cache_swaps_create(100, 100));
    alloc_failure_disarm();
    EXPECT_EQ(live, alloc_live_blocks());
}

}  // namespace
