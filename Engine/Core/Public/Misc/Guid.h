// A 128-bit globally unique identifier made of four 32-bit words A, B, C and D.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Serialization/Archive.h"

// Text forms of a GUID (shown for A=0x01234567, B=0x89ABCDEF, C=0x01234567, D=0x89ABCDEF).
enum class EGuidFormats
{
	// "0123456789ABCDEF0123456789ABCDEF"
	Digits,
	// "0123456789abcdef0123456789abcdef"
	DigitsLower,
	// "01234567-89AB-CDEF-0123-456789ABCDEF"
	DigitsWithHyphens,
	// "01234567-89ab-cdef-0123-456789abcdef"
	DigitsWithHyphensLower,
	// "{01234567-89AB-CDEF-0123-456789ABCDEF}"
	DigitsWithHyphensInBraces,
	// "(01234567-89AB-CDEF-0123-456789ABCDEF)"
	DigitsWithHyphensInParentheses,
	// "{0x01234567,0x89AB,0xCDEF,{0x01,0x23,0x45,0x67,0x89,0xAB,0xCD,0xEF}}"
	HexValuesInBraces,
	// "01234567-89ABCDEF-01234567-89ABCDEF"
	UniqueObjectGuid,
	// The 16 bytes (each word little-endian, A first) in URL-safe base64 without padding: 22 characters.
	Short,
	// The 128-bit value (A most significant) in base 36 with digits 0-9A-Z: 25 characters.
	Base36Encoded,
};

struct CORE_API FGuid
{
	uint32 A = 0;
	uint32 B = 0;
	uint32 C = 0;
	uint32 D = 0;

	constexpr FGuid() = default;
	constexpr FGuid(uint32 InA, uint32 InB, uint32 InC, uint32 InD) : A(InA), B(InB), C(InC), D(InD) {}
	// Parses any text form; an unreadable text gives the zero GUID.
	explicit FGuid(const FString& InGuidStr);

	// A new random (version 4) GUID; its DigitsWithHyphens text is the usual UUID text.
	static FGuid NewGuid();
	// A GUID that depends only on the object path and the seed (a name-based hash).
	static FGuid NewDeterministicGuid(const FString& ObjectPath, uint64 Seed = 0);

	bool IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }

	FString ToString(EGuidFormats Format = EGuidFormats::Digits) const;

	// Detects the form from the length and punctuation of the text and reads it. On failure returns
	// false and sets OutGuid to zero.
	static bool Parse(const FString& GuidString, FGuid& OutGuid);
	// Reads exactly the given form (hexadecimal digits of either case). On failure returns false and
	// sets OutGuid to zero.
	static bool ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid);

	uint32& operator[](int32 Index);
	const uint32& operator[](int32 Index) const;

	friend bool operator==(const FGuid& X, const FGuid& Y)
	{
		return ((X.A ^ Y.A) | (X.B ^ Y.B) | (X.C ^ Y.C) | (X.D ^ Y.D)) == 0;
	}
	friend bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }
	friend bool operator<(const FGuid& X, const FGuid& Y)
	{
		if (X.A != Y.A) return X.A < Y.A;
		if (X.B != Y.B) return X.B < Y.B;
		if (X.C != Y.C) return X.C < Y.C;
		return X.D < Y.D;
	}

	// Four little-endian 32-bit words, A first.
	friend FArchive& operator<<(FArchive& Ar, FGuid& G)
	{
		return Ar << G.A << G.B << G.C << G.D;
	}

	// Keyed: GUIDs come from packages and peers, and a fixed mix could be inverted to make many share a hash.
	friend uint32 GetTypeHash(const FGuid& Guid) { return UE::Core::KeyedHashOfWords(Guid.A, Guid.B, Guid.C, Guid.D); }
};

inline FString LexToString(const FGuid& Value)
{
	return Value.ToString();
}

inline void LexFromString(FGuid& Result, const TCHAR* String)
{
	FGuid::Parse(FString(String), Result);
}
