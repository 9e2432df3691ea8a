/* Forced into libsvm's svm.cpp (-include): routes its allocations to the
   library's tracked allocator, its locale switch, the opening and reading of
   its model file, strtok and every conversion of a number to or from text
   (fprintf, vsprintf, fscanf, strtod) to the library's versions and, on
   Windows, its exp to the one that computes what glibc's does (libsvm_exp.h),
   so that the patches of its source (cmake/libsvm-patches, each saying
   why) change only what no macro can.  The headers that svm.cpp includes
   come first, so that the macros below change libsvm's calls and not the
   declarations. */
#ifndef BARSVM_LIBSVM_HOOKS_H
#define BARSVM_LIBSVM_HOOKS_H

#include <ctype.h>
#include <float.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "libsvm/libsvm_memory.h"
#include "libsvm/libsvm_stdio.h"

#define malloc(size) libsvm_malloc(size)
#define calloc(count, size) libsvm_calloc(count, size)
#define realloc(block, size) libsvm_realloc(block, size)
#define free(block) libsvm_free(block)
#define strdup(text) libsvm_strdup(text)
#define setlocale(category, locale) libsvm_setlocale(category, locale)
#define fopen(name, mode) libsvm_fopen(name, mode)
#define fclose(file) libsvm_fclose(file)
#undef fgets
#undef getc
#undef ftell
#undef fseek
#undef ferror
#define fgets(text, size, stream) libsvm_fgets(text, size, stream)
#define getc(stream) libsvm_getc(stream)
#define ftell(stream) libsvm_ftell(stream)
#define fseek(stream, offset, origin) libsvm_fseek(stream, offset, origin)
#define ferror(stream) libsvm_ferror(stream)
#define strtok(text, delimiters) libsvm_strtok(text, delimiters)
#define fprintf libsvm_fprintf
/* libsvm's one vsprintf writes its progress lines into a buffer of BUFSIZ
   characters. */
#define vsprintf(buffer, format, arguments) libsvm_vsnprintf(buffer, BUFSIZ, format, arguments)
#define fscanf(stream, format, target) libsvm_fscanf(stream, format, target)
#define strtod(text, end) libsvm_strtod(text, end)

#ifdef _WIN32
#include "libsvm/libsvm_exp.h"
#define exp(x) libsvm_exp(x)
#endif

#endif
