#include "libsvm/support_vectors.h"

#include "base/allocation.h"
#include "platform/platform.h"

namespace {

struct thread_value lent_rows = THREAD_VALUE_INIT;
struct thread_value lent_kernel_values = THREAD_VALUE_INIT;

/* The rows lent to the calling thread, or null. */
const struct support_vector_rows *rows_lent(void)
{
    return static_cast<const struct support_vector_rows *>(thread_value_get(&lent_rows));
}

const struct kernel_values *kernel_values_lent(void)
{
    return static_cast<const struct kernel_values *>(thread_value_get(&lent_kernel_values));
}

/* The largest index of node list p, or -1 when its indices do not increase
   from 1 or exceed SUPPORT_VECTOR_INDEX_MAX. */
int node_dim(const struct svm_node *p)
{
    int last = 0;
    for (; p->index != -1; p++) {
        if (p->index <= last || p->index > SUPPORT_VECTOR_INDEX_MAX)
            return -1;
        last = p->index;
    }
    return last;
}

/* The sum of (x[k] - v[k])^2 for k below dim and then of x[k]^2 for the
   indices of x beyond, in index order, as k_function forms it. */
double squared_distance(const double *x, int n, const double *v, int dim)
{
    double sum = 0;
    for (int k = 0; k < dim; k++) {
        double d = x[k] - v[k];
        sum += d * d;
    }
    for (int k = dim; k < n; k++)
        sum += x[k] * x[k];
    return sum;
}

}  // namespace

int support_vector_rows_build(struct support_vector_rows *rows, const struct svm_model *model)
{
    rows->model = model;
    rows->values = NULL;
    rows->dim = 0;
    if (model->param.kernel_type != RBF || model->l < 1)
        return 0;
    int dim = 0;
    for (int i = 0; i < model->l; i++) {
        int last = node_dim(model->SV[i]);
        if (last < 0)
            return 0;
        dim = last > dim ? last : dim;
    }
    if (dim == 0)
        return 0;
    double *values = (double *)array_alloc((size_t)model->l, (size_t)dim * sizeof(double));
    if (values == NULL)
        return -1;
    for (int i = 0; i < model->l; i++) {
        double *row = values + (size_t)i * dim;
        for (int k = 0; k < dim; k++)
            row[k] = 0.0;
        for (const struct svm_node *p = model->SV[i]; p->index != -1; p++)
            row[p->index - 1] = p->value;
    }
    rows->values = values;
    rows->dim = dim;
    return 0;
}

void support_vector_rows_free(struct support_vector_rows *rows)
{
    block_free(rows->values);
    rows->values = NULL;
}

const struct support_vector_rows *support_vector_rows_lend(const struct support_vector_rows *rows)
{
    const struct support_vector_rows *before = rows_lent();
    /* A thread that cannot hold the rows predicts through libsvm's own
       kernel. */
    (void)thread_value_set(&lent_rows, const_cast<struct support_vector_rows *>(rows));
    return before;
}

const struct kernel_values *kernel_values_lend(const struct kernel_values *values)
{
    const struct kernel_values *before = kernel_values_lent();
    (void)thread_value_set(&lent_kernel_values, const_cast<struct kernel_values *>(values));
    return before;
}

double *kernel_values_for(const struct svm_model *model)
{
    const struct kernel_values *lent = kernel_values_lent();
    return lent != NULL && lent->count >= model->l ? lent->values : NULL;
}

int support_vector_distances(const struct svm_model *model, const struct svm_node *x,
                             double *distances)
{
    const struct support_vector_rows *rows = rows_lent();
    if (rows == NULL || rows->model != model || rows->values == NULL)
        return 0;
    /* x as a dense row, zeros beyond its last index up to dim. */
    double values[SUPPORT_VECTOR_INDEX_MAX];
    int n = 0;
    for (; x[n].index != -1; n++) {
        if (n == SUPPORT_VECTOR_INDEX_MAX || x[n].index != n + 1)
            return 0;
        values[n] = x[n].value;
    }
    for (int k = n; k < rows->dim; k++)
        values[k] = 0.0;
    for (int i = 0; i < model->l; i++)
        distances[i] = squared_distance(values, n, rows->values + (size_t)i * rows->dim, rows->dim);
    return 1;
}
