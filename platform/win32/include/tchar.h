// Generic text mappings: _T and _TCHAR follow _UNICODE, as the C runtime's header has them.
#pragma once

#include <cstdio>
#include <cstring>
#include <cwchar>

#ifdef _UNICODE
typedef wchar_t _TCHAR;
typedef wchar_t _TSCHAR;
typedef wchar_t _TUCHAR;
#define __T(text) L##text
#define _tWinMain wWinMain
#define _tmain wmain
#define _tcslen wcslen
#define _tcscpy wcscpy
#define _tcsncpy wcsncpy
#define _tcscat wcscat
#define _tcscmp wcscmp
#define _tcsncmp wcsncmp
#define _tcschr wcschr
#define _tcsrchr wcsrchr
#define _tcsstr wcsstr
#define _sntprintf swprintf
#define _tprintf wprintf
#define _ftprintf fwprintf
#else
typedef char _TCHAR;
typedef signed char _TSCHAR;
typedef unsigned char _TUCHAR;
#define __T(text) text
#define _tWinMain WinMain
#define _tmain main
#define _tcslen strlen
#define _tcscpy strcpy
#define _tcsncpy strncpy
#define _tcscat strcat
#define _tcscmp strcmp
#define _tcsncmp strncmp
#define _tcschr strchr
#define _tcsrchr strrchr
#define _tcsstr strstr
#define _sntprintf snprintf
#define _tprintf printf
#define _ftprintf fprintf
#endif
#define _T(text) __T(text)
#define _TEXT(text) __T(text)
