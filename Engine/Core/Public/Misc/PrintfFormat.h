// Type-erased arguments of the printf-style formatters (FString::Printf, FCString::Sprintf).
// Each argument keeps its kind and size, so a conversion never reads a value as the wrong type:
// a mismatch between a conversion and its argument prints something sensible instead.
#pragma once

#include "CoreTypes.h"

#include <concepts>
#include <cstddef>
#include <string>
#include <type_traits>

namespace UE::Core::Private
{
	struct FFormatArg
	{
		enum class EKind : uint8
		{
			Signed,
			Unsigned,
			Double,
			WideString,
			NarrowString,
			Pointer
		};

		EKind Kind = EKind::Signed;
		uint8 Size = 0; // size of the original integer type in bytes
		union
		{
			int64 I;
			uint64 U;
			double D;
			const TCHAR* WStr;
			const char* NStr;
			const void* Ptr;
		};

		FFormatArg() : I(0) {}
	};

	template <typename T>
	FFormatArg MakeFormatArg(const T& Value)
	{
		using D = std::decay_t<T>;
		FFormatArg Arg;
		if constexpr (std::is_same_v<D, bool>)
		{
			Arg.Kind = FFormatArg::EKind::Signed;
			Arg.Size = 4;
			Arg.I = Value ? 1 : 0;
		}
		else if constexpr (std::is_enum_v<D>)
		{
			using U = std::underlying_type_t<D>;
			return MakeFormatArg(static_cast<U>(Value));
		}
		else if constexpr (std::is_integral_v<D>)
		{
			Arg.Size = static_cast<uint8>(sizeof(D));
			if constexpr (std::is_signed_v<D>)
			{
				Arg.Kind = FFormatArg::EKind::Signed;
				Arg.I = static_cast<int64>(Value);
			}
			else
			{
				Arg.Kind = FFormatArg::EKind::Unsigned;
				Arg.U = static_cast<uint64>(Value);
			}
		}
		else if constexpr (std::is_floating_point_v<D>)
		{
			Arg.Kind = FFormatArg::EKind::Double;
			Arg.D = static_cast<double>(Value);
		}
		else if constexpr (std::is_convertible_v<D, const TCHAR*> && !std::is_same_v<D, std::nullptr_t>)
		{
			Arg.Kind = FFormatArg::EKind::WideString;
			Arg.WStr = Value;
		}
		else if constexpr (std::is_convertible_v<D, const char*> && !std::is_same_v<D, std::nullptr_t>)
		{
			Arg.Kind = FFormatArg::EKind::NarrowString;
			Arg.NStr = Value;
		}
		else if constexpr (std::is_convertible_v<D, const char8_t*> && !std::is_same_v<D, std::nullptr_t>)
		{
			Arg.Kind = FFormatArg::EKind::NarrowString;
			Arg.NStr = reinterpret_cast<const char*>(static_cast<const char8_t*>(Value));
		}
		else if constexpr (std::is_same_v<D, std::nullptr_t>)
		{
			Arg.Kind = FFormatArg::EKind::Pointer;
			Arg.Ptr = nullptr;
		}
		else if constexpr (std::is_pointer_v<D>)
		{
			Arg.Kind = FFormatArg::EKind::Pointer;
			Arg.Ptr = static_cast<const void*>(Value);
		}
		else if constexpr (std::is_class_v<D> && requires(const D& V) { { *V } -> std::convertible_to<const TCHAR*>; })
		{
			// String classes whose operator* gives their TCHAR text (FString).
			Arg.Kind = FFormatArg::EKind::WideString;
			Arg.WStr = *Value;
		}
		else
		{
			static_assert(sizeof(D) == 0, "type cannot be passed to a printf-style format");
		}
		return Arg;
	}

	// Formats Fmt with the arguments into Out (appending). Supports %d %i %u %x %X %o %c %s %f %F %e
	// %E %g %G %p %% with flags "-+ 0#", widths, precisions ('*' too) and length modifiers.
	CORE_API void FormatStringInto(std::u16string& Out, const TCHAR* Fmt, const FFormatArg* Args, int32 NumArgs);
	CORE_API void FormatStringIntoAnsi(std::string& Out, const char* Fmt, const FFormatArg* Args, int32 NumArgs);
}
