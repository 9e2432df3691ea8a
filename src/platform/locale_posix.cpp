#include "platform/platform.h"

#include <locale.h>

int c_locale_enter(struct c_locale_scope *scope)
{
    locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    if (c_locale == (locale_t)0)
        return -1;
    scope->c_locale = c_locale;
    scope->previous = uselocale(c_locale);
    return 0;
}

void c_locale_leave(struct c_locale_scope *scope)
{
    /* The previous locale may be LC_GLOBAL_LOCALE, which puts the thread
       back on the process locale. */
    uselocale((locale_t)scope->previous);
    freelocale((locale_t)scope->c_locale);
}
