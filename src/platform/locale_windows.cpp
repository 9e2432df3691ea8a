#include "platform/platform.h"

#include <limits.h>
#include <locale.h>

int c_locale_enter(struct c_locale_scope *scope)
{
    scope->previous = nullptr;
    scope->c_locale = nullptr;
    return 0;
}

void c_locale_leave(struct c_locale_scope *)
{
}

namespace {

struct lconv c_conventions_make(void)
{
    static char dot[] = ".";
    static char empty[] = "";
    struct lconv conventions = {};
    conventions.decimal_point = dot;
    conventions.thousands_sep = empty;
    conventions.grouping = empty;
    conventions.int_curr_symbol = empty;
    conventions.currency_symbol = empty;
    conventions.mon_decimal_point = empty;
    conventions.mon_thousands_sep = empty;
    conventions.mon_grouping = empty;
    conventions.positive_sign = empty;
    conventions.negative_sign = empty;
    conventions.int_frac_digits = CHAR_MAX;
    conventions.frac_digits = CHAR_MAX;
    conventions.p_cs_precedes = CHAR_MAX;
    conventions.p_sep_by_space = CHAR_MAX;
    conventions.n_cs_precedes = CHAR_MAX;
    conventions.n_sep_by_space = CHAR_MAX;
    conventions.p_sign_posn = CHAR_MAX;
    conventions.n_sign_posn = CHAR_MAX;
    return conventions;
}

}  // namespace

/* What every call of localeconv() in the links of the library's code gets
   (-Wl,--wrap=localeconv): the numeric and monetary conventions of the "C"
   locale.  mingw-w64's printf, scanf and strtod take their decimal point
   from here, so another thread's setlocale cannot reach them.  Made once
   and never written again, as callers of localeconv must not write to its
   result. */
extern "C" struct lconv *__wrap_localeconv(void)
{
    static struct lconv c_conventions = c_conventions_make();
    return &c_conventions;
}
