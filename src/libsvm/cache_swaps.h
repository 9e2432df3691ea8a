/* The swaps of libsvm's kernel cache during shrinking, made as one batch.

   libsvm's Cache keeps a column of Q for some of the l indexes, each in a
   head (data[0 .. len), len 0 for none), the cached heads in a circular
   LRU list.  Its swap_index(i, j) swaps the heads of i and j, moving each
   that holds a column to the list's tail (i's first), then walks the whole
   list: a column that holds both entries i and j swaps them, one that holds
   only the smaller gives up, its memory freed and its length returned to
   the free size.  Shrinking makes many swaps in a row, and each walks every
   cached column and touches two values far apart in each.

   Here the cache records the swaps instead (cache_swaps_record) and makes
   them together (cache_swaps_apply): each cached column takes the whole
   sequence in one pass, which also finds the step at which it would give
   up, on the lent team's threads (kernel_columns.h) when there is enough
   work; then the head swaps, the LRU moves and the give-ups are replayed
   step by step.  The cache ends in exactly the state that the swaps one by
   one give: the same values, lengths, LRU order and free size.  Either way
   the swaps touch the same lines of memory, most of them no longer in the
   processor's caches, so on one thread the batch saves little; its pass
   over the columns is what the team's threads share.

   The batch takes the library's allocator; a cache without one (the
   allocation failed) makes its swaps one by one, with the same result. */
#ifndef BARSVM_LIBSVM_CACHE_SWAPS_H
#define BARSVM_LIBSVM_CACHE_SWAPS_H

#include "libsvm/kernel_columns.h"
#include "threads/thread_team.h"

/* Below CACHE_SWAPS_SPLIT_MIN value swaps (columns times swaps) a batch
   runs on the calling thread alone: a worker's wake-up would cost more.
   Above, each piece of the team's task takes columns worth about
   CACHE_SWAPS_PIECE value swaps. */
enum { CACHE_SWAPS_SPLIT_MIN = 1 << 15, CACHE_SWAPS_PIECE = 1 << 13 };

struct cache_swaps {
    int recording;   /* 1: the cache records its swaps */
    int capacity;    /* swaps that fit */
    int count;       /* swaps recorded */
    int *swaps;      /* i and j of each recorded swap, in order */
    /* Work of cache_swaps_apply.  The cached columns are numbered in LRU
       order. */
    int *head_column;   /* per head: the column that it holds, or -1 */
    int *column_head;   /* per column: the head that holds it */
    int *column_step;   /* per column: the step at which it gives up, or count */
    int *column_next;   /* per column: the next column to give up at its step */
    int *step_first;    /* per step: the first column to give up, or -1 */
};

/* A batch of up to capacity swaps (1 or more) for a cache of heads 0 .. l -
   1, not recording; null when its memory cannot be allocated. */
struct cache_swaps *cache_swaps_create(int l, int capacity);

/* Null is allowed. */
void cache_swaps_destroy(struct cache_swaps *batch);

/* libsvm's LRU list operations, on any head type of its shape: a struct
   with prev, next, data and len. */
template <class Head> void cache_lru_delete(Head *h)
{
    h->prev->next = h->next;
    h->next->prev = h->prev;
}

template <class Head> void cache_lru_insert(Head *lru_head, Head *h)
{
    h->next = lru_head;
    h->prev = lru_head->prev;
    h->prev->next = h;
    h->next->prev = h;
}

/* Column c of the batch takes every recorded swap in order, and its give-up
   step is noted.  A column that gives up stops there: its values are freed
   at that step. */
template <class Head>
void cache_swaps_column(struct cache_swaps *batch, const Head *head, int c)
{
    const Head *h = head + batch->column_head[c];
    const int len = h->len;
    const int *swaps = batch->swaps;
    auto *data = h->data;
    int step = 0;
    for (; step < batch->count; step++) {
        int low = swaps[2 * step], high = swaps[2 * step + 1];
        if (low > high) {
            low = high;
            high = swaps[2 * step];
        }
        if (len > high) {
            auto value = data[low];
            data[low] = data[high];
            data[high] = value;
        } else if (len > low) {
            break;
        }
    }
    batch->column_step[c] = step;
}

/* Every column's pass over the recorded swaps, on the lent team when the
   work is large enough; each piece writes only its own columns. */
template <class Head>
void cache_swaps_columns(struct cache_swaps *batch, const Head *head, int columns)
{
    struct thread_team *team = kernel_team();
    if (team == nullptr || (long long)columns * batch->count < CACHE_SWAPS_SPLIT_MIN) {
        for (int c = 0; c < columns; c++)
            cache_swaps_column(batch, head, c);
        return;
    }
    struct columns_work {
        struct cache_swaps *batch;
        const Head *head;
        int columns;
        int per_piece;
    } work = {batch, head, columns, CACHE_SWAPS_PIECE / batch->count + 1};
    thread_team_run(
        team,
        [](void *context, int, int piece) {
            const columns_work *w = static_cast<const columns_work *>(context);
            int first = piece * w->per_piece;
            int last = w->columns - first < w->per_piece ? w->columns : first + w->per_piece;
            for (int c = first; c < last; c++)
                cache_swaps_column(w->batch, w->head, c);
        },
        &work, (columns + work.per_piece - 1) / work.per_piece);
}

/* Makes the recorded swaps on the cache of heads head[0 .. l), LRU list
   lru_head and free size *size, as libsvm's swap_index would one by one,
   releasing the data of each column that gives up with release(data), and
   empties the batch.  The recording flag stays as it was. */
template <class Head, class Release>
void cache_swaps_apply(struct cache_swaps *batch, Head *head, Head *lru_head, long int *size,
                       const Release &release)
{
    if (batch->count == 0)
        return;
    int columns = 0;
    for (Head *h = lru_head->next; h != lru_head; h = h->next) {
        batch->column_head[columns] = (int)(h - head);
        batch->head_column[h - head] = columns;
        columns++;
    }
    cache_swaps_columns(batch, head, columns);

    for (int step = 0; step < batch->count; step++)
        batch->step_first[step] = -1;
    for (int c = 0; c < columns; c++) {
        int step = batch->column_step[c];
        if (step < batch->count) {
            batch->column_next[c] = batch->step_first[step];
            batch->step_first[step] = c;
        }
    }

    for (int step = 0; step < batch->count; step++) {
        int i = batch->swaps[2 * step], j = batch->swaps[2 * step + 1];
        Head *hi = head + i, *hj = head + j;
        if (hi->len)
            cache_lru_delete(hi);
        if (hj->len)
            cache_lru_delete(hj);
        auto data = hi->data;
        hi->data = hj->data;
        hj->data = data;
        int len = hi->len;
        hi->len = hj->len;
        hj->len = len;
        if (hi->len)
            cache_lru_insert(lru_head, hi);
        if (hj->len)
            cache_lru_insert(lru_head, hj);
        int column = batch->head_column[i];
        batch->head_column[i] = batch->head_column[j];
        batch->head_column[j] = column;
        if (batch->head_column[i] >= 0)
            batch->column_head[batch->head_column[i]] = i;
        if (batch->head_column[j] >= 0)
            batch->column_head[batch->head_column[j]] = j;

        for (int c = batch->step_first[step]; c >= 0; c = batch->column_next[c]) {
            Head *h = head + batch->column_head[c];
            cache_lru_delete(h);
            release(h->data);
            *size += h->len;
            h->data = 0;
            h->len = 0;
            batch->head_column[batch->column_head[c]] = -1;
        }
    }

    for (Head *h = lru_head->next; h != lru_head; h = h->next)
        batch->head_column[h - head] = -1;
    batch->count = 0;
}

/* Records swap_index(i, j) for the cache of cache_swaps_apply, first
   making the swaps recorded so far when the batch is full.  A swap of an
   index with itself changes nothing and is left out. */
template <class Head, class Release>
void cache_swaps_record(struct cache_swaps *batch, int i, int j, Head *head, Head *lru_head,
                        long int *size, const Release &release)
{
    if (i == j)
        return;
    if (batch->count == batch->capacity)
        cache_swaps_apply(batch, head, lru_head, size, release);
    batch->swaps[2 * batch->count] = i;
    batch->swaps[2 * batch->count + 1] = j;
    batch->count++;
}

#endif
