// A byte stream that loads or saves values in the engine's binary layout (little-endian).
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

#include <type_traits>

class CORE_API FArchive
{
public:
	FArchive() = default;
	virtual ~FArchive() = default;
	FArchive(const FArchive&) = default;
	FArchive& operator=(const FArchive&) = default;

	// Moves Length bytes between V and the stream, in the archive's direction.
	virtual void Serialize(void* V, int64 Length) { (void)V; (void)Length; }
	virtual int64 Tell() { return INDEX_NONE; }
	virtual int64 TotalSize() { return INDEX_NONE; }
	virtual void Seek(int64 InPos) { (void)InPos; }
	virtual void Flush() {}
	// Finishes the stream; returns false when an error happened.
	virtual bool Close() { return !ArIsError; }
	virtual FString GetArchiveName() const { return FString(TEXT("FArchive")); }
	bool AtEnd()
	{
		const int64 Pos = Tell();
		return Pos != INDEX_NONE && Pos >= TotalSize();
	}

	bool IsLoading() const { return ArIsLoading; }
	bool IsSaving() const { return ArIsSaving; }
	bool IsError() const { return ArIsError; }
	bool IsPersistent() const { return ArIsPersistent; }
	void SetIsLoading(bool bLoading) { ArIsLoading = bLoading; }
	void SetIsSaving(bool bSaving) { ArIsSaving = bSaving; }
	void SetIsPersistent(bool bPersistent) { ArIsPersistent = bPersistent; }
	void SetError() { ArIsError = true; }
	void ClearError() { ArIsError = false; }

	// Bytes left to load; used to check sizes read from the stream before allocating.
	int64 RemainingBytes()
	{
		const int64 Size = TotalSize();
		const int64 Pos = Tell();
		return (Size < 0 || Pos < 0 || Pos > Size) ? 0 : Size - Pos;
	}

	void ByteOrderSerialize(void* V, int64 Length) { Serialize(V, Length); }

	friend FArchive& operator<<(FArchive& Ar, bool& Value)
	{
		uint32 Word = Value ? 1u : 0u;
		Ar.Serialize(&Word, sizeof(Word));
		if (Ar.IsLoading())
		{
			Value = Word != 0;
		}
		return Ar;
	}

	template <typename T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, int> = 0>
	friend FArchive& operator<<(FArchive& Ar, T& Value)
	{
		Ar.Serialize(&Value, sizeof(T));
		return Ar;
	}

	template <typename T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
	friend FArchive& operator<<(FArchive& Ar, T& Value)
	{
		Ar.Serialize(&Value, sizeof(T));
		return Ar;
	}

	// Strings: int32 count including the terminator (0 for empty); positive means one byte per
	// character, negative means UTF-16 units.
	friend CORE_API FArchive& operator<<(FArchive& Ar, FString& Value);

	template <typename T, typename A>
	friend FArchive& operator<<(FArchive& Ar, TArray<T, A>& Array)
	{
		int32 Count = Array.Num();
		Ar << Count;
		if (Ar.IsLoading())
		{
			// Every element takes at least one byte, so a count beyond the remaining bytes is bad data.
			if (Count < 0 || (Ar.TotalSize() >= 0 && int64(Count) > Ar.RemainingBytes()))
			{
				Ar.SetError();
				Array.Empty();
				return Ar;
			}
			Array.Empty(Count);
			if constexpr (sizeof(T) == 1 && std::is_arithmetic_v<T>)
			{
				Array.AddUninitialized(Count);
				Ar.Serialize(Array.GetData(), Count);
			}
			else
			{
				for (int32 I = 0; I < Count && !Ar.IsError(); ++I)
				{
					T& Element = Array.AddDefaulted_GetRef();
					Ar << Element;
				}
			}
		}
		else
		{
			if constexpr (sizeof(T) == 1 && std::is_arithmetic_v<T>)
			{
				Ar.Serialize(Array.GetData(), Count);
			}
			else
			{
				for (T& Element : Array)
				{
					Ar << Element;
				}
			}
		}
		return Ar;
	}

protected:
	bool ArIsLoading = false;
	bool ArIsSaving = false;
	bool ArIsError = false;
	bool ArIsPersistent = false;
};
