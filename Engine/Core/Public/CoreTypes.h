// Basic types and macros of the engine layer: fixed-size integers, the character types,
// TEXT(), inlining hints and the assertion macros.
#pragma once

#include <cstddef>
#include <cstdint>

typedef std::uint8_t uint8;
typedef std::uint16_t uint16;
typedef std::uint32_t uint32;
typedef std::uint64_t uint64;
typedef std::int8_t int8;
typedef std::int16_t int16;
typedef std::int32_t int32;
typedef std::int64_t int64;

typedef char ANSICHAR;
typedef char16_t WIDECHAR;
typedef char8_t UTF8CHAR;
typedef char16_t UTF16CHAR;
typedef char32_t UTF32CHAR;
// The engine's character type: strings hold UTF-16 code units.
typedef char16_t TCHAR;

typedef std::size_t SIZE_T;
typedef std::ptrdiff_t SSIZE_T;
typedef std::intptr_t PTRINT;
typedef std::uintptr_t UPTRINT;

#define TEXT_PASTE(x) u##x
#define TEXT(x) TEXT_PASTE(x)

#define FORCEINLINE inline __attribute__((always_inline))
#define FORCENOINLINE __attribute__((noinline))
#define UE_NODISCARD [[nodiscard]]
#define LIKELY(x) __builtin_expect(!!(x), 1)
#define UNLIKELY(x) __builtin_expect(!!(x), 0)
#define UE_ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))
#define PLATFORM_LINUX 1
#define PLATFORM_MAC 0
#define PLATFORM_WINDOWS 0
#define PLATFORM_ANDROID 0
#define PLATFORM_IOS 0
#define PLATFORM_DESKTOP 1
#define WITH_EDITOR 0
#define UE_BUILD_SHIPPING 0
#define UE_SERVER 0

enum { INDEX_NONE = -1 };

#define MAX_uint8 ((uint8)0xff)
#define MAX_uint16 ((uint16)0xffff)
#define MAX_uint32 ((uint32)0xffffffff)
#define MAX_int8 ((int8)0x7f)
#define MAX_int16 ((int16)0x7fff)
#define MAX_int32 ((int32)0x7fffffff)
#define MIN_int32 ((int32)0x80000000)
#define MAX_int64 ((int64)0x7fffffffffffffffLL)
#define MIN_int64 ((int64)0x8000000000000000LL)
#define MAX_uint64 ((uint64)0xffffffffffffffffULL)
#define MAX_flt (3.402823466e+38F)
#define MAX_dbl (1.7976931348623158e+308)
enum EForceInit { ForceInit, ForceInitToZero };
enum ENoInit { NoInit };

namespace UE::Core::Private
{
	// Reports a failed assertion on standard error and stops the process.
	[[noreturn]] void OnAssertionFailed(const char* Expr, const char* File, int Line, const char* Message);
	// Reports a failed ensure once per call site; returns false so callers can branch on it.
	bool OnEnsureFailed(const char* Expr, const char* File, int Line, const char* Message);
}

#define check(expr) \
	do { if (UNLIKELY(!(expr))) { ::UE::Core::Private::OnAssertionFailed(#expr, __FILE__, __LINE__, ""); } } while (0)
#define checkf(expr, fmt, ...) \
	do { if (UNLIKELY(!(expr))) { ::UE::Core::Private::OnAssertionFailed(#expr, __FILE__, __LINE__, "see message"); } } while (0)
#define checkNoEntry() ::UE::Core::Private::OnAssertionFailed("unreachable", __FILE__, __LINE__, "")
#define checkSlow(expr) ((void)0)
#define verify(expr) \
	do { if (UNLIKELY(!(expr))) { ::UE::Core::Private::OnAssertionFailed(#expr, __FILE__, __LINE__, ""); } } while (0)
#define verifyf(expr, fmt, ...) verify(expr)
#define ensure(expr) (LIKELY(!!(expr)) || ::UE::Core::Private::OnEnsureFailed(#expr, __FILE__, __LINE__, ""))
#define ensureMsgf(expr, fmt, ...) (LIKELY(!!(expr)) || ::UE::Core::Private::OnEnsureFailed(#expr, __FILE__, __LINE__, "see message"))
#define ensureAlways(expr) ensure(expr)
#define ensureAlwaysMsgf(expr, fmt, ...) ensureMsgf(expr, fmt)
