/*
 * Converts between narrow strings and std::filesystem paths. On Windows both directions go through
 * wide strings and CP_ACP; elsewhere the path's own conversions serve.
 */
#include "system/paths.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace fs = std::filesystem;

#ifdef _WIN32

fs::path path_of(const std::string &text)
{
    // The first call only measures and the second fills. The size is passed explicitly, so no
    // terminating null is counted, and empty text gives length 0.
    int length = MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), nullptr, 0);
    std::wstring wide((size_t)length, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), (int)text.size(), wide.data(), length);
    return fs::path(wide);
}

std::string text_of(const fs::path &path)
{
    const std::wstring &wide = path.native();
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), nullptr, 0,
                                     nullptr, nullptr);
    std::string text((size_t)length, '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)wide.size(), text.data(), length, nullptr,
                        nullptr);
    return text;
}

#else

fs::path path_of(const std::string &text)
{
    return fs::path(text);
}

std::string text_of(const fs::path &path)
{
    return path.string();
}

#endif
