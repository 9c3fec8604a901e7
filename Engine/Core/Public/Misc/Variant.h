// FVariant: one value of any of a fixed set of types, held as its type and its bytes. Two variants
// are equal when type and bytes are equal; reading a value of another type asserts.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Math/Box.h"
#include "Math/BoxSphereBounds.h"
#include "Math/Color.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/Plane.h"
#include "Math/Quat.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "Misc/Timespan.h"
#include "UObject/NameTypes.h"

#include <cstring>
#include <type_traits>

namespace EVariantTypes
{
	enum Type : int32
	{
		Empty = 0,
		Ansichar = 1,
		Bool = 2,
		Box = 3,
		BoxSphereBounds = 4,
		ByteArray = 5,
		Color = 6,
		DateTime = 7,
		Double = 8,
		Enum = 9,
		Float = 10,
		Guid = 11,
		Int8 = 12,
		Int16 = 13,
		Int32 = 14,
		Int64 = 15,
		IntRect = 16,
		LinearColor = 17,
		Matrix = 18,
		Name = 19,
		Plane = 20,
		Quat = 21,
		RandomStream = 22,
		Rotator = 23,
		String = 24,
		Widechar = 25,
		Timespan = 26,
		Transform = 27,
		TwoVectors = 28,
		UInt16 = 29,
		UInt32 = 30,
		UInt64 = 31,
		Vector = 32,
		Vector2d = 33,
		Vector4 = 34,
		IntPoint = 35,
		IntVector = 36,
		NetworkGUID = 37,
		UInt8 = 38,
		Custom = 0x40,
	};
}

// The type code of each type a variant can hold.
// The primary template has no GetType: other types cannot be held.
template <typename T>
struct TVariantTraits
{
};

#define VORNIC_VARIANT_TRAIT(CppType, Code) \
	template <> \
	struct TVariantTraits<CppType> \
	{ \
		static constexpr int32 GetType() { return EVariantTypes::Code; } \
	};
VORNIC_VARIANT_TRAIT(bool, Bool)
VORNIC_VARIANT_TRAIT(int8, Int8)
VORNIC_VARIANT_TRAIT(int16, Int16)
VORNIC_VARIANT_TRAIT(int32, Int32)
VORNIC_VARIANT_TRAIT(int64, Int64)
VORNIC_VARIANT_TRAIT(uint8, UInt8)
VORNIC_VARIANT_TRAIT(uint16, UInt16)
VORNIC_VARIANT_TRAIT(uint32, UInt32)
VORNIC_VARIANT_TRAIT(uint64, UInt64)
VORNIC_VARIANT_TRAIT(float, Float)
VORNIC_VARIANT_TRAIT(double, Double)
VORNIC_VARIANT_TRAIT(char, Ansichar)
VORNIC_VARIANT_TRAIT(TCHAR, Widechar)
VORNIC_VARIANT_TRAIT(FString, String)
VORNIC_VARIANT_TRAIT(FName, Name)
VORNIC_VARIANT_TRAIT(TArray<uint8>, ByteArray)
VORNIC_VARIANT_TRAIT(FBox, Box)
VORNIC_VARIANT_TRAIT(FBoxSphereBounds, BoxSphereBounds)
VORNIC_VARIANT_TRAIT(FColor, Color)
VORNIC_VARIANT_TRAIT(FLinearColor, LinearColor)
VORNIC_VARIANT_TRAIT(FDateTime, DateTime)
VORNIC_VARIANT_TRAIT(FTimespan, Timespan)
VORNIC_VARIANT_TRAIT(FGuid, Guid)
VORNIC_VARIANT_TRAIT(FPlane, Plane)
VORNIC_VARIANT_TRAIT(FQuat, Quat)
VORNIC_VARIANT_TRAIT(FRotator, Rotator)
VORNIC_VARIANT_TRAIT(FTransform, Transform)
VORNIC_VARIANT_TRAIT(FVector, Vector)
VORNIC_VARIANT_TRAIT(FVector2D, Vector2d)
VORNIC_VARIANT_TRAIT(FVector4, Vector4)
VORNIC_VARIANT_TRAIT(FIntPoint, IntPoint)
VORNIC_VARIANT_TRAIT(FIntVector, IntVector)
#undef VORNIC_VARIANT_TRAIT

class CORE_API FVariant
{
public:
	FVariant() = default;
	FVariant(const FVariant&) = default;
	FVariant(FVariant&&) = default;
	FVariant& operator=(const FVariant&) = default;
	FVariant& operator=(FVariant&&) = default;

	template <typename T, typename = decltype(TVariantTraits<std::decay_t<T>>::GetType())>
	FVariant(T&& InValue)
	{
		Set(std::forward<T>(InValue));
	}
	// Text literals are held as strings.
	FVariant(const TCHAR* InString) { Set(FString(InString)); }

	template <typename T, typename = decltype(TVariantTraits<std::decay_t<T>>::GetType())>
	FVariant& operator=(T&& InValue)
	{
		Set(std::forward<T>(InValue));
		return *this;
	}
	FVariant& operator=(const TCHAR* InString)
	{
		Set(FString(InString));
		return *this;
	}

	bool operator==(const FVariant& Other) const { return Type == Other.Type && Value == Other.Value; }
	bool operator!=(const FVariant& Other) const { return !(*this == Other); }

	void Empty()
	{
		Type = EVariantTypes::Empty;
		Value.Empty();
	}
	bool IsEmpty() const { return Type == EVariantTypes::Empty; }
	int32 GetType() const { return Type; }
	const TArray<uint8>& GetBytes() const { return Value; }
	int32 GetSize() const { return Value.Num(); }

	// The held value; the variant must hold a T.
	template <typename T>
	T GetValue() const
	{
		check(Type == TVariantTraits<T>::GetType());
		if constexpr (std::is_same_v<T, FString>)
		{
			return BytesToString();
		}
		else if constexpr (std::is_same_v<T, FName>)
		{
			return FName(*BytesToString());
		}
		else if constexpr (std::is_same_v<T, TArray<uint8>>)
		{
			return Value;
		}
		else if constexpr (std::is_same_v<T, bool>)
		{
			return Value.Num() > 0 && Value[0] != 0;
		}
		else
		{
			static_assert(std::is_trivially_copyable_v<T>, "Held by its bytes");
			T Out{};
			if (Value.Num() == static_cast<int32>(sizeof(T)))
			{
				std::memcpy(static_cast<void*>(&Out), Value.GetData(), sizeof(T));
			}
			return Out;
		}
	}

	template <typename T, typename = decltype(TVariantTraits<T>::GetType())>
	operator T() const
	{
		return GetValue<T>();
	}

	// Takes type and bytes as they are (for values read back from a store or the network).
	void SetRaw(int32 InType, const TArray<uint8>& InBytes)
	{
		Type = InType;
		Value = InBytes;
	}

	// "Type=<n> Value=<text>" for logs.
	FString ToString() const;

private:
	template <typename T>
	void Set(T&& InValue)
	{
		using D = std::decay_t<T>;
		Type = TVariantTraits<D>::GetType();
		if constexpr (std::is_same_v<D, FString>)
		{
			StringToBytes(InValue);
		}
		else if constexpr (std::is_same_v<D, FName>)
		{
			StringToBytes(InValue.ToString());
		}
		else if constexpr (std::is_same_v<D, TArray<uint8>>)
		{
			Value = std::forward<T>(InValue);
		}
		else if constexpr (std::is_same_v<D, bool>)
		{
			Value.Reset();
			Value.Add(InValue ? 1 : 0);
		}
		else
		{
			static_assert(std::is_trivially_copyable_v<D>, "Held by its bytes");
			Value.SetNumUninitialized(static_cast<int32>(sizeof(D)));
			std::memcpy(Value.GetData(), static_cast<const void*>(&InValue), sizeof(D));
		}
	}

	void StringToBytes(const FString& InString);
	FString BytesToString() const;

	int32 Type = EVariantTypes::Empty;
	TArray<uint8> Value;
};
