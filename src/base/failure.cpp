#include "base/failure.h"

#include "base/number_text.h"
#include "base/thread_block.h"
#include "platform/platform.h"

#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

namespace {

/* The texts as they are kept, and as they go to stderr: each with its
   "\n", so that one call writes the whole line. */
const char *const failure_texts[FAILURE_COUNT] = {
#define FAILURE_TEXT(identifier, text) text,
    FAILURE_LINES(FAILURE_TEXT)
#undef FAILURE_TEXT
};

/* Each with its "\n", so that one call writes the whole line. */
const char *const failure_lines[FAILURE_COUNT] = {
#define FAILURE_LINE(identifier, text) text "\n",
    FAILURE_LINES(FAILURE_LINE)
#undef FAILURE_LINE
};

/* A thread's last failure: length 0 for none. */
struct failure_record {
    int length;
    char line[FAILURE_KEPT_LENGTH + 1];
};

struct thread_value records = THREAD_VALUE_FREED_AT_EXIT_INIT;

/* ---- The threads whose record could not be allocated ---------------------
   Found by their identity, so that marking one allocates nothing.  A mark
   goes when its thread succeeds or keeps a line in a record after all.  A
   thread that exits with its mark leaves it behind, and no later thread
   has its identity; with every mark taken, the one taken longest ago is
   given to the next thread that needs one. */

enum { MARKS = 64 };

struct mark {
    struct platform_thread_identity thread;
    int taken;
};

struct platform_lock marks_lock = PLATFORM_LOCK_INIT;
struct mark marks[MARKS];
/* Marks taken, read without the lock to skip it when none is. */
int marks_taken = 0;
unsigned next_given_again = 0;

int same_thread(const struct platform_thread_identity *a,
                const struct platform_thread_identity *b)
{
    return a->id == b->id && a->instance == b->instance;
}

/* The calling thread's mark, or -1; the lock is held. */
int mark_find(const struct platform_thread_identity *self)
{
    for (int i = 0; i < MARKS; i++)
        if (marks[i].taken && same_thread(&marks[i].thread, self))
            return i;
    return -1;
}

/* Marks the calling thread (marked 1) or takes its mark away (0). */
void mark_set(int marked)
{
    if (!marked && __atomic_load_n(&marks_taken, __ATOMIC_ACQUIRE) == 0)
        return;
    struct platform_thread_identity self;
    platform_thread_identity_get(&self);
    platform_lock_acquire(&marks_lock);
    int found = mark_find(&self);
    if (marked && found < 0) {
        for (int i = 0; i < MARKS && found < 0; i++)
            if (!marks[i].taken)
                found = i;
        if (found < 0)
            found = (int)(next_given_again++ % MARKS);
        if (!marks[found].taken)
            __atomic_add_fetch(&marks_taken, 1, __ATOMIC_ACQ_REL);
        marks[found].thread = self;
        marks[found].taken = 1;
    } else if (!marked && found >= 0) {
        marks[found].taken = 0;
        __atomic_sub_fetch(&marks_taken, 1, __ATOMIC_ACQ_REL);
    }
    platform_lock_release(&marks_lock);
}

int mark_held(void)
{
    if (__atomic_load_n(&marks_taken, __ATOMIC_ACQUIRE) == 0)
        return 0;
    struct platform_thread_identity self;
    platform_thread_identity_get(&self);
    platform_lock_acquire(&marks_lock);
    int held = mark_find(&self) >= 0;
    platform_lock_release(&marks_lock);
    return held;
}

/* ---- Keeping a line -------------------------------------------------------- */

struct failure_record *thread_record(int make)
{
    return static_cast<struct failure_record *>(
        thread_block(&records, sizeof(struct failure_record), make));
}

/* Keeps the text of failure (an enum failure), formatted with the
   arguments that follow, as the calling thread's last failure. */
void keep(int failure, ...)
{
    struct failure_record *record = thread_record(1);
    if (record == NULL) {
        mark_set(1);
        return;
    }
    va_list arguments;
    va_start(arguments, failure);
    int length = text_vformat(record->line, sizeof record->line, failure_texts[failure],
                              arguments);
    va_end(arguments);
    record->length = length < 0 ? 0 : length > FAILURE_KEPT_LENGTH ? FAILURE_KEPT_LENGTH : length;
    mark_set(0);
}

}  // namespace

int failure_report(enum failure failure)
{
    fputs(failure_lines[failure], stderr);
    keep(failure);
    return -1;
}

int failure_report_about(enum failure failure, const char *subject)
{
    fprintf(stderr, failure_lines[failure], subject);
    keep(failure, subject);
    return -1;
}

int failure_report_file(enum failure failure, const char *file_name, int error)
{
    if (error == ENOMEM)
        return failure_report(FAILURE_NO_MEMORY);
    return failure_report_about(failure, file_name);
}

int failure_report_at(enum failure failure, int number)
{
    fprintf(stderr, failure_lines[failure], number);
    keep(failure, number);
    return -1;
}

int failure_report_at_about(enum failure failure, int number, const char *subject)
{
    fprintf(stderr, failure_lines[failure], number, subject);
    keep(failure, number, subject);
    return -1;
}

void failure_keep(enum failure failure)
{
    keep(failure);
}

void failure_keep_about(enum failure failure, const char *subject)
{
    keep(failure, subject);
}

void failure_keep_at(enum failure failure, int number)
{
    keep(failure, number);
}

void failure_forget(void)
{
    struct failure_record *record = thread_record(0);
    if (record != NULL)
        record->length = 0;
    mark_set(0);
}

int failure_last(char *text, int size)
{
    if (size < 0 || (text == NULL && size > 0))
        return -1;
    const char *line = "";
    int length = 0;
    struct failure_record *record = thread_record(0);
    if (record != NULL) {
        line = record->line;
        length = record->length;
    } else if (mark_held()) {
        line = failure_texts[FAILURE_NO_MEMORY];
        length = (int)strlen(line);
    }
    if (size > 0) {
        int copied = length < size - 1 ? length : size - 1;
        memcpy(text, line, (size_t)copied);
        text[copied] = '\0';
    }
    return length;
}
