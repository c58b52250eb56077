// cgame/cg_pool.h — a fixed pool of records that link through their own prev and next: free
// records in a list through next, and the active ones in a list ordered by age, circular through
// a sentinel (its next is the oldest, its prev the newest). Nothing is allocated: a caller whose
// pool is empty frees its oldest records first.
#pragma once
#include "cgame/cg_syscalls.h"

#include <cstring>

template <typename T, int N> struct cgPool_t {
    T records[N];
    T active;   // the sentinel
    T *free;

    void Init() {
        memset(records, 0, sizeof records);
        active = T{};
        active.next = active.prev = &active;
        free = records;
        for (int i = 0; i < N - 1; i++)
            records[i].next = &records[i + 1];
    }

    // Back to the free list; a record that is not active is a fault of the caller.
    void Free(T *record) {
        if (!record->prev)
            cgi_FatalError("CG_FreeLocalEntity: not active");   // straight to the host, so the pool links without the entry module
        record->prev->next = record->next;
        record->next->prev = record->prev;
        record->prev = nullptr;   // unlinked, so freeing it twice is caught
        record->next = free;
        free = record;
    }

    // A free record, cleared and linked in as the newest; the free list must not be empty.
    T *Take() {
        T *record = free;
        free = record->next;
        memset(record, 0, sizeof *record);
        record->next = &active;
        record->prev = active.prev;
        active.prev->next = record;
        active.prev = record;
        return record;
    }

    T *Oldest() { return active.next != &active ? active.next : nullptr; }

    int Count() const {
        int n = 0;
        for (const T *record = active.next; record && record != &active; record = record->next)
            n++;
        return n;
    }
};
