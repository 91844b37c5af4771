#pragma once

// The module keeps wide text as char16_t; the Windows API takes wchar_t, which has the same size
// and representation there. This backend is built with -fno-strict-aliasing for the cast.

static_assert(sizeof(wchar_t) == sizeof(char16_t), "the Win32 backend needs a 16-bit wchar_t");

namespace vtx::platform::win32 {

inline const wchar_t* AsWide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline wchar_t* AsWide(char16_t* text) { return reinterpret_cast<wchar_t*>(text); }

}  // namespace vtx::platform::win32
