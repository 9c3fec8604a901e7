// Key functions of sets and maps of texts that compare exactly, letter case included (the names of a
// language that tells "speed" from "Speed", ids given exactly): hashed as they compare, so that texts
// that differ only in case spread over the buckets as any others do (the text hash, GetTypeHash of an
// FString, ignores case as FString's operator== does).
#pragma once

#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Containers/UnrealString.h"

// The keyed hash of a text's units as they are.
inline uint32 GetCaseSensitiveTypeHash(const FString& Text)
{
	return UE::Core::KeyedHashOfBytes(*Text, int64(Text.Len()) * int64(sizeof(TCHAR)));
}

template <typename BaseKeyFuncs>
struct TCaseSensitiveKeyFuncs : BaseKeyFuncs
{
	static bool Matches(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::CaseSensitive); }
	static uint32 GetKeyHash(const FString& Key) { return GetCaseSensitiveTypeHash(Key); }
};

using FCaseSensitiveSetKeyFuncs = TCaseSensitiveKeyFuncs<DefaultKeyFuncs<FString>>;
template <typename ValueType>
using TCaseSensitiveMapKeyFuncs = TCaseSensitiveKeyFuncs<TDefaultMapKeyFuncs<FString, ValueType, false>>;
