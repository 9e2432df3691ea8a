#include "model/model_check.h"

#include "base/number_text.h"

#include <svm.h>

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

/* Longer than any key, name or number that svm_save_model prints. */
enum { TOKEN_SIZE = 64 };

/* Each class has its own label, one of the three a prediction may return
   (buy, sell and none), so a model has at most three classes. */
const long long max_classes = 3;
const int usable_labels[] = {1, -1, -2};

/* libsvm counts the nodes of all SV lines in an int and allocates them in
   one block, which must not wrap a 32-bit size_t either. */
const long long max_nodes =
    (long long)(SIZE_MAX / sizeof(struct svm_node)) < (long long)INT_MAX
        ? (long long)(SIZE_MAX / sizeof(struct svm_node))
        : (long long)INT_MAX;

/* XX(identifier, name) for every key of a model file's header, as
   svm_save_model writes them. */
#define HEADER_KEYS(XX)            \
    XX(SVM_TYPE, "svm_type")       \
    XX(KERNEL_TYPE, "kernel_type") \
    XX(DEGREE, "degree")           \
    XX(GAMMA, "gamma")             \
    XX(COEF0, "coef0")             \
    XX(NR_CLASS, "nr_class")       \
    XX(TOTAL_SV, "total_sv")       \
    XX(RHO, "rho")                 \
    XX(LABEL, "label")             \
    XX(PROB_A, "probA")            \
    XX(PROB_B, "probB")            \
    XX(NR_SV, "nr_sv")             \
    XX(SV, "SV")

enum header_key {
#define KEY_IDENTIFIER(identifier, name) KEY_##identifier,
    HEADER_KEYS(KEY_IDENTIFIER)
#undef KEY_IDENTIFIER
    KEY_COUNT
};

const char *const key_names[KEY_COUNT] = {
#define KEY_NAME(identifier, name) name,
    HEADER_KEYS(KEY_NAME)
#undef KEY_NAME
};

/* In the order of libsvm's svm_type and kernel_type enumerations; only the
   classification types, whose predictions are class labels.  One-class and
   regression models predict other values. */
const char *const svm_type_names[] = {"c_svc", "nu_svc"};
const char *const kernel_type_names[] = {"linear", "polynomial", "rbf", "sigmoid"};
const int svm_type_count = (int)(sizeof svm_type_names / sizeof svm_type_names[0]);
const int kernel_type_count = (int)(sizeof kernel_type_names / sizeof kernel_type_names[0]);

struct header {
    int seen[KEY_COUNT];
    int svm_type;
    int kernel_type;
    double gamma;
    int labels_seen[sizeof usable_labels / sizeof usable_labels[0]];
    long long nr_class;
    long long total_sv;
    long long nr_sv_sum;
};

/* The bytes of the file and the position in them. */
struct reader {
    const unsigned char *bytes;
    size_t position, length;
};

int next_char(struct reader *in)
{
    if (in->position == in->length)
        return EOF;
    return in->bytes[in->position++];
}

/* Steps back over the character that next_char has just returned. */
void unread_char(struct reader *in)
{
    in->position--;
}

int is_blank(int c)
{
    return c == ' ' || c == '\t';
}

int is_digit(char c)
{
    return c >= '0' && c <= '9';
}

/* Reads the next token of the current line into token, after any blanks.
   Returns 1 for a token, 0 at the end of the line or file (left unread),
   -1 for a token too long to be one of ours or holding a zero byte. */
int next_token(struct reader *in, char *token)
{
    int c;
    do
        c = next_char(in);
    while (is_blank(c));
    size_t length = 0;
    while (c != EOF && !is_blank(c) && c != '\r' && c != '\n') {
        if (c == '\0' || length == TOKEN_SIZE - 1)
            return -1;
        token[length++] = (char)c;
        c = next_char(in);
    }
    token[length] = '\0';
    if (c != EOF)
        unread_char(in);
    return length > 0 ? 1 : 0;
}

/* 1 when only blanks and then "\n" or "\r\n" follow on this line. */
int line_ends(struct reader *in)
{
    int c;
    do
        c = next_char(in);
    while (is_blank(c));
    if (c == '\r')
        c = next_char(in);
    return c == '\n';
}

/* A decimal integer of at most 18 digits with an optional sign. */
int parse_integer(const char *text, long long *value)
{
    int negative = *text == '-';
    if (*text == '-' || *text == '+')
        text++;
    if (*text == '\0' || strlen(text) > 18)
        return 0;
    long long result = 0;
    for (; *text != '\0'; text++) {
        if (!is_digit(*text))
            return 0;
        result = result * 10 + (*text - '0');
    }
    *value = negative ? -result : result;
    return 1;
}

int parse_int_in(const char *text, long long minimum, long long maximum, long long *value)
{
    return parse_integer(text, value) && *value >= minimum && *value <= maximum;
}

/* A decimal number as printf's %g and %d write it: optional sign, digits
   with an optional fraction, optional exponent. */
int has_number_syntax(const char *text)
{
    if (*text == '-' || *text == '+')
        text++;
    int digits = 0;
    for (; is_digit(*text); text++)
        digits++;
    if (*text == '.')
        for (text++; is_digit(*text); text++)
            digits++;
    if (digits == 0)
        return 0;
    if (*text == 'e' || *text == 'E') {
        text++;
        if (*text == '-' || *text == '+')
            text++;
        if (!is_digit(*text))
            return 0;
        while (is_digit(*text))
            text++;
    }
    return *text == '\0';
}

/* A number of that syntax whose value, as libsvm's strtod and scanf will
   convert it (libsvm_stdio.h), is finite: "1e999" is as unusable as
   "inf". */
int parse_number(const char *text, double *value)
{
    if (!has_number_syntax(text))
        return 0;
    char *end;
    *value = number_parse(text, &end);
    return *end == '\0' && isfinite(*value);
}

int is_number(const char *text)
{
    double value;
    return parse_number(text, &value);
}

/* 1 for a label that a prediction may return and that no earlier class of
   the model has taken. */
int take_label(struct header *h, long long label)
{
    for (size_t i = 0; i < sizeof usable_labels / sizeof usable_labels[0]; i++)
        if (label == usable_labels[i] && !h->labels_seen[i]) {
            h->labels_seen[i] = 1;
            return 1;
        }
    return 0;
}

int name_index(const char *token, const char *const *names, int count)
{
    for (int i = 0; i < count; i++)
        if (strcmp(token, names[i]) == 0)
            return i;
    return -1;
}

enum list_kind { LIST_NUMBERS, LIST_INTEGERS, LIST_COUNTS, LIST_LABELS };

/* The rest of a header line: exactly count values of the given kind.
   Counts are 0 or more and added to h->nr_sv_sum; labels are taken by
   take_label. */
int read_list(struct reader *in, long long count, enum list_kind kind, struct header *h)
{
    char token[TOKEN_SIZE];
    for (long long i = 0; i < count; i++) {
        long long value;
        if (next_token(in, token) != 1)
            return 0;
        if (kind == LIST_NUMBERS) {
            if (!is_number(token))
                return 0;
        } else if (!parse_int_in(token, kind == LIST_COUNTS ? 0 : INT_MIN, INT_MAX, &value)) {
            return 0;
        } else if (kind == LIST_COUNTS) {
            h->nr_sv_sum += value;
        } else if (kind == LIST_LABELS && !take_label(h, value)) {
            return 0;
        }
    }
    return line_ends(in);
}

/* The values of one header line after its key. */
int read_values(struct reader *in, enum header_key key, struct header *h)
{
    char token[TOKEN_SIZE];
    long long pairs = h->nr_class * (h->nr_class - 1) / 2;
    int sized = key == KEY_RHO || key == KEY_LABEL || key == KEY_PROB_A ||
                key == KEY_PROB_B || key == KEY_NR_SV;
    /* libsvm sizes these lists by the nr_class it has read so far. */
    if (sized && !h->seen[KEY_NR_CLASS])
        return 0;
    switch (key) {
    case KEY_SVM_TYPE:
        if (next_token(in, token) != 1)
            return 0;
        h->svm_type = name_index(token, svm_type_names, svm_type_count);
        return h->svm_type >= 0 && line_ends(in);
    case KEY_KERNEL_TYPE:
        if (next_token(in, token) != 1)
            return 0;
        h->kernel_type = name_index(token, kernel_type_names, kernel_type_count);
        return h->kernel_type >= 0 && line_ends(in);
    case KEY_DEGREE:
        return read_list(in, 1, LIST_INTEGERS, h);
    case KEY_GAMMA:
        return next_token(in, token) == 1 && parse_number(token, &h->gamma) && line_ends(in);
    case KEY_COEF0:
        return read_list(in, 1, LIST_NUMBERS, h);
    case KEY_NR_CLASS:
        return next_token(in, token) == 1 &&
               parse_int_in(token, 1, max_classes, &h->nr_class) && line_ends(in);
    case KEY_TOTAL_SV:
        return next_token(in, token) == 1 &&
               parse_int_in(token, 0, max_nodes, &h->total_sv) && line_ends(in);
    case KEY_RHO:
    case KEY_PROB_A:
    case KEY_PROB_B:
        return read_list(in, pairs, LIST_NUMBERS, h);
    case KEY_LABEL:
        return read_list(in, h->nr_class, LIST_LABELS, h);
    case KEY_NR_SV:
        return read_list(in, h->nr_class, LIST_COUNTS, h);
    case KEY_SV:
        return line_ends(in);
    default:
        return 0;
    }
}

/* What the header must hold, once it is read, for libsvm to fill every
   field that prediction reads. */
int header_complete(const struct header *h)
{
    static const enum header_key always[] = {KEY_SVM_TYPE, KEY_KERNEL_TYPE, KEY_NR_CLASS,
                                             KEY_TOTAL_SV, KEY_RHO};
    for (enum header_key key : always)
        if (!h->seen[key])
            return 0;
    int kernel = h->kernel_type;
    if (kernel == POLY && !h->seen[KEY_DEGREE])
        return 0;
    if ((kernel == POLY || kernel == RBF || kernel == SIGMOID) &&
        !(h->seen[KEY_GAMMA] && h->gamma > 0.0))
        return 0;
    if ((kernel == POLY || kernel == SIGMOID) && !h->seen[KEY_COEF0])
        return 0;
    /* Only a classification model predicts labels; its classes are named
       and counted. */
    if (!h->seen[KEY_LABEL] || !h->seen[KEY_NR_SV] || h->nr_sv_sum != h->total_sv)
        return 0;
    /* Every SV line has nr_class - 1 coefficients, and libsvm stores the
       first even when there are none. */
    return h->total_sv == 0 || h->nr_class >= 2;
}

int read_header(struct reader *in, struct header *h)
{
    char token[TOKEN_SIZE];
    for (;;) {
        if (next_token(in, token) != 1)
            return 0;
        int key = name_index(token, key_names, KEY_COUNT);
        if (key < 0 || h->seen[key])
            return 0;
        h->seen[key] = 1;
        if (!read_values(in, (enum header_key)key, h))
            return 0;
        if (key == KEY_SV)
            return header_complete(h);
    }
}

/* One "index:value" token; index must exceed *last_index. */
int is_node(char *token, long long *last_index)
{
    char *colon = strchr(token, ':');
    if (colon == NULL)
        return 0;
    *colon = '\0';
    long long index;
    if (!parse_int_in(token, *last_index + 1, INT_MAX, &index) || !is_number(colon + 1))
        return 0;
    *last_index = index;
    return 1;
}

/* One SV line: coefficients, nodes, line end.  *nodes counts the nodes
   libsvm will hold, terminators included. */
int read_sv_line(struct reader *in, long long coefficients, long long *nodes)
{
    char token[TOKEN_SIZE];
    for (long long i = 0; i < coefficients; i++)
        if (next_token(in, token) != 1 || !is_number(token))
            return 0;
    long long last_index = 0;
    int status;
    while ((status = next_token(in, token)) == 1) {
        if (!is_node(token, &last_index) || ++*nodes > max_nodes)
            return 0;
    }
    return status == 0 && line_ends(in) && ++*nodes <= max_nodes;
}

}  // namespace

int model_check(const char *bytes, size_t length)
{
    struct reader in;
    in.bytes = (const unsigned char *)bytes;
    in.position = 0;
    in.length = length;
    struct header h;
    memset(&h, 0, sizeof h);
    h.svm_type = -1;
    h.kernel_type = -1;
    if (!read_header(&in, &h))
        return 0;
    long long nodes = 0;
    for (long long i = 0; i < h.total_sv; i++)
        if (!read_sv_line(&in, h.nr_class - 1, &nodes))
            return 0;
    return next_char(&in) == EOF;
}
