// TOptional: a value that may be unset.
#pragma once

#include "CoreTypes.h"
#include "Templates/TypeHash.h"
#include "Templates/UnrealTemplate.h"

#include <new>
#include <type_traits>

struct FNullOpt
{
	explicit constexpr FNullOpt(int) {}
};
inline constexpr FNullOpt NullOpt{0};

template <typename OptionalType>
class TOptional
{
public:
	using ElementType = OptionalType;

	constexpr TOptional() = default;
	constexpr TOptional(FNullOpt) {}

	TOptional(const OptionalType& InValue) { Emplace(InValue); }
	TOptional(OptionalType&& InValue) { Emplace(static_cast<OptionalType&&>(InValue)); }

	template <typename... ArgTypes>
	explicit TOptional(EInPlace, ArgTypes&&... Args) { Emplace(Forward<ArgTypes>(Args)...); }

	TOptional(const TOptional& Other)
	{
		if (Other.bIsSet)
		{
			Emplace(*Other.GetPtr());
		}
	}

	TOptional(TOptional&& Other) noexcept(std::is_nothrow_move_constructible_v<OptionalType>)
	{
		if (Other.bIsSet)
		{
			Emplace(static_cast<OptionalType&&>(*Other.GetPtr()));
		}
	}

	~TOptional() { Reset(); }

	TOptional& operator=(const TOptional& Other)
	{
		if (this != &Other)
		{
			if (Other.bIsSet)
			{
				Emplace(*Other.GetPtr());
			}
			else
			{
				Reset();
			}
		}
		return *this;
	}

	TOptional& operator=(TOptional&& Other) noexcept(std::is_nothrow_move_constructible_v<OptionalType>)
	{
		if (this != &Other)
		{
			if (Other.bIsSet)
			{
				Emplace(static_cast<OptionalType&&>(*Other.GetPtr()));
			}
			else
			{
				Reset();
			}
		}
		return *this;
	}

	TOptional& operator=(const OptionalType& InValue)
	{
		if (!bIsSet || GetPtr() != &InValue)
		{
			Emplace(InValue);
		}
		return *this;
	}

	TOptional& operator=(OptionalType&& InValue)
	{
		if (!bIsSet || GetPtr() != &InValue)
		{
			Emplace(static_cast<OptionalType&&>(InValue));
		}
		return *this;
	}

	TOptional& operator=(FNullOpt)
	{
		Reset();
		return *this;
	}

	template <typename... ArgTypes>
	OptionalType& Emplace(ArgTypes&&... Args)
	{
		Reset();
		::new (static_cast<void*>(&Storage)) OptionalType(Forward<ArgTypes>(Args)...);
		bIsSet = true;
		return *GetPtr();
	}

	void Reset()
	{
		if (bIsSet)
		{
			bIsSet = false;
			GetPtr()->~OptionalType();
		}
	}

	FORCEINLINE bool IsSet() const { return bIsSet; }
	FORCEINLINE explicit operator bool() const { return bIsSet; }

	OptionalType& GetValue()
	{
		check(bIsSet);
		return *GetPtr();
	}
	const OptionalType& GetValue() const
	{
		check(bIsSet);
		return *GetPtr();
	}

	OptionalType* operator->() { return &GetValue(); }
	const OptionalType* operator->() const { return &GetValue(); }
	OptionalType& operator*() { return GetValue(); }
	const OptionalType& operator*() const { return GetValue(); }

	// The value, or DefaultValue when unset.
	const OptionalType& Get(const OptionalType& DefaultValue) const { return bIsSet ? *GetPtr() : DefaultValue; }

	OptionalType* GetPtrOrNull() { return bIsSet ? GetPtr() : nullptr; }
	const OptionalType* GetPtrOrNull() const { return bIsSet ? GetPtr() : nullptr; }

	friend bool operator==(const TOptional& L, const TOptional& R)
	{
		if (L.bIsSet != R.bIsSet)
		{
			return false;
		}
		return !L.bIsSet || *L.GetPtr() == *R.GetPtr();
	}
	friend bool operator!=(const TOptional& L, const TOptional& R) { return !(L == R); }

	friend uint32 GetTypeHash(const TOptional& Opt)
	{
		return Opt.bIsSet ? GetTypeHash(*Opt.GetPtr()) : 0u;
	}

private:
	OptionalType* GetPtr() { return std::launder(reinterpret_cast<OptionalType*>(&Storage)); }
	const OptionalType* GetPtr() const { return std::launder(reinterpret_cast<const OptionalType*>(&Storage)); }

	alignas(OptionalType) unsigned char Storage[sizeof(OptionalType)];
	bool bIsSet = false;
};

template <typename T>
TOptional<std::decay_t<T>> MakeOptional(T&& Value)
{
	return TOptional<std::decay_t<T>>(Forward<T>(Value));
}
