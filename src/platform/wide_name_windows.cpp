/*
 * Converts a narrow file name to wide characters, measures its full path, and rewrites the buffer
 * with a prefixed full path only when that path reaches MAX_PATH.
 */
#include "platform/wide_name_windows.h"

#include <windows.h>

#include <string.h>
#include <wchar.h>

int wide_name_make(wchar_t *wide, size_t size, const char *name)
{
    if (size > 0x7FFFFFFF)
        size = 0x7FFFFFFF;
    UINT code_page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
    int converted = MultiByteToWideChar(code_page, 0, name, -1, wide, (int)size);
    if (converted <= 0)
        return -1;
    wchar_t full[WIDE_NAME_SIZE];
    // When full is too small the call returns the size it needs, so a result of WIDE_NAME_SIZE or
    // more means that full holds no usable path.
    DWORD full_length = GetFullPathNameW(wide, WIDE_NAME_SIZE, full, NULL);
    if (full_length == 0 || full_length >= WIDE_NAME_SIZE)
        return -1;
    if (full_length < MAX_PATH)
        return WIDE_NAME_AS_GIVEN;
    /* A name given in the "\\?\" or device form is one already. */
    if (wcsncmp(wide, L"\\\\?\\", 4) == 0 || wcsncmp(wide, L"\\\\.\\", 4) == 0)
        return WIDE_NAME_LONG;
    int unc = full[0] == L'\\' && full[1] == L'\\';
    const wchar_t *prefix = unc ? L"\\\\?\\UNC" : L"\\\\?\\";
    // One of the two leading backslashes is dropped: \\server\share becomes \\?\UNC followed by
    // \server\share.
    const wchar_t *rest = unc ? full + 1 : full;
    size_t prefix_length = wcslen(prefix), rest_length = wcslen(rest);
    if (prefix_length + rest_length >= size)
        return -1;
    memcpy(wide, prefix, prefix_length * sizeof *wide);
    memcpy(wide + prefix_length, rest, (rest_length + 1) * sizeof *wide);
    return WIDE_NAME_LONG;
}
