#include "Serialization/Archive.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"

#include <cstring>
#include <limits>
#include <string>

FArchive& operator<<(FArchive& Ar, FString& Value)
{
	if (Ar.IsLoading())
	{
		int32 SaveNum = 0;
		Ar << SaveNum;
		const bool bWide = SaveNum < 0;
		if (SaveNum == std::numeric_limits<int32>::min())
		{
			Ar.SetError();
			Value = FString();
			return Ar;
		}
		const int64 Count = bWide ? -int64(SaveNum) : int64(SaveNum);
		const int64 Bytes = Count * (bWide ? 2 : 1);
		if (Ar.IsError() || (Ar.TotalSize() >= 0 && Bytes > Ar.RemainingBytes()))
		{
			Ar.SetError();
			Value = FString();
			return Ar;
		}
		if (Count == 0)
		{
			Value = FString();
			return Ar;
		}
		std::u16string Units(size_t(Count), u'\0');
		if (bWide)
		{
			for (int64 I = 0; I < Count; ++I)
			{
				uint16 Unit = 0;
				Ar << Unit;
				Units[size_t(I)] = char16_t(Unit);
			}
		}
		else
		{
			for (int64 I = 0; I < Count; ++I)
			{
				uint8 Byte = 0;
				Ar << Byte;
				Units[size_t(I)] = char16_t(Byte);
			}
		}
		// The stored count includes the terminator; anything after an early terminator is dropped.
		Value = FString(Units.c_str());
		return Ar;
	}

	const int32 Len = Value.Len();
	const TCHAR* Chars = *Value;
	bool bAnsi = true;
	for (int32 I = 0; I < Len; ++I)
	{
		if (Chars[I] >= 128)
		{
			bAnsi = false;
			break;
		}
	}
	int32 SaveNum = Len == 0 ? 0 : (bAnsi ? Len + 1 : -(Len + 1));
	Ar << SaveNum;
	if (Len == 0)
	{
		return Ar;
	}
	for (int32 I = 0; I <= Len; ++I)
	{
		const TCHAR C = I < Len ? Chars[I] : TCHAR(0);
		if (bAnsi)
		{
			uint8 Byte = uint8(C);
			Ar << Byte;
		}
		else
		{
			uint16 Unit = uint16(C);
			Ar << Unit;
		}
	}
	return Ar;
}

FMemoryWriter::FMemoryWriter(TArray<uint8>& InBytes, bool bIsPersistent, bool bSetOffset)
	: Bytes(InBytes)
{
	ArIsSaving = true;
	ArIsPersistent = bIsPersistent;
	if (bSetOffset)
	{
		Offset = Bytes.Num();
	}
}

void FMemoryWriter::Serialize(void* Data, int64 Num)
{
	if (Num <= 0)
	{
		return;
	}
	const int64 End = Offset + Num;
	if (End > int64(std::numeric_limits<int32>::max()))
	{
		ArIsError = true;
		return;
	}
	if (End > Bytes.Num())
	{
		Bytes.AddUninitialized(int32(End - Bytes.Num()));
	}
	std::memcpy(Bytes.GetData() + Offset, Data, size_t(Num));
	Offset = End;
}

FMemoryReader::FMemoryReader(const TArray<uint8>& InBytes, bool bIsPersistent)
	: Bytes(InBytes)
{
	ArIsLoading = true;
	ArIsPersistent = bIsPersistent;
}

void FMemoryReader::Serialize(void* Data, int64 Num)
{
	if (Num <= 0)
	{
		return;
	}
	if (ArIsError || Offset + Num > Bytes.Num())
	{
		std::memset(Data, 0, size_t(Num));
		ArIsError = true;
		return;
	}
	std::memcpy(Data, Bytes.GetData() + Offset, size_t(Num));
	Offset += Num;
}
