/* The "C" locale for the calling thread alone, for the span of one call:
   the library writes and reads numbers with "." whatever locale the host
   process or its other threads use, and never changes the process locale.

   On POSIX the thread gets a "C" locale object of its own (newlocale,
   uselocale), its earlier locale given back by c_locale_leave.  On Windows
   the C runtime that the DLL uses, msvcrt.dll, has no per-thread locale
   (mingw-w64's _configthreadlocale refuses to enable one), and the number
   functions that the DLL uses, mingw-w64's own printf, scanf and strtod,
   ask localeconv() for the decimal point each time; the DLL is linked with
   localeconv wrapped (c_locale_windows.cpp) so that they always get the
   "C" locale's, and these two calls do nothing. */
#ifndef BARSVM_BASE_C_LOCALE_H
#define BARSVM_BASE_C_LOCALE_H

struct c_locale_scope {
    void *previous;
    void *c_locale;
};

/* Puts the calling thread in the "C" locale.  Returns 0, or -1 when no
   locale object could be made, with nothing changed. */
int c_locale_enter(struct c_locale_scope *scope);

/* Gives the thread back the locale it had before c_locale_enter. */
void c_locale_leave(struct c_locale_scope *scope);

#endif
