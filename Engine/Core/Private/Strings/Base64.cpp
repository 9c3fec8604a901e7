#include "Misc/Base64.h"

#include <string>

namespace
{
	const char* Alphabet(EBase64Mode Mode)
	{
		return Mode == EBase64Mode::UrlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
											: "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
	}

	int32 DecodeChar(TCHAR C, EBase64Mode Mode)
	{
		if (C >= 'A' && C <= 'Z') return C - 'A';
		if (C >= 'a' && C <= 'z') return C - 'a' + 26;
		if (C >= '0' && C <= '9') return C - '0' + 52;
		if (Mode == EBase64Mode::UrlSafe)
		{
			if (C == '-') return 62;
			if (C == '_') return 63;
		}
		else
		{
			if (C == '+') return 62;
			if (C == '/') return 63;
		}
		return -1;
	}

	// Number of meaningful characters once trailing padding is removed; -1 when malformed.
	int64 DataLength(const TCHAR* Source, uint32 Length)
	{
		uint32 Len = Length;
		uint32 Padding = 0;
		while (Len > 0 && Source[Len - 1] == '=' && Padding < 2)
		{
			--Len;
			++Padding;
		}
		if (Padding > 0 && Length % 4 != 0)
		{
			return -1; // padded input must be whole groups
		}
		if (Len % 4 == 1)
		{
			return -1;
		}
		return Len;
	}
}

FString FBase64::Encode(const uint8* Source, uint32 Length, EBase64Mode Mode)
{
	FString Result;
	if (!Source || Length == 0)
	{
		return Result;
	}
	const char* Chars = Alphabet(Mode);
	Result.Reserve(static_cast<int32>(GetEncodedDataSize(Length)));
	uint32 i = 0;
	for (; i + 2 < Length; i += 3)
	{
		const uint32 V = (uint32(Source[i]) << 16) | (uint32(Source[i + 1]) << 8) | Source[i + 2];
		Result.AppendChar(TCHAR(Chars[(V >> 18) & 63]));
		Result.AppendChar(TCHAR(Chars[(V >> 12) & 63]));
		Result.AppendChar(TCHAR(Chars[(V >> 6) & 63]));
		Result.AppendChar(TCHAR(Chars[V & 63]));
	}
	if (i < Length)
	{
		const bool bTwo = i + 1 < Length;
		const uint32 V = (uint32(Source[i]) << 16) | (bTwo ? uint32(Source[i + 1]) << 8 : 0u);
		Result.AppendChar(TCHAR(Chars[(V >> 18) & 63]));
		Result.AppendChar(TCHAR(Chars[(V >> 12) & 63]));
		Result.AppendChar(bTwo ? TCHAR(Chars[(V >> 6) & 63]) : TCHAR('='));
		Result.AppendChar(TCHAR('='));
	}
	return Result;
}

FString FBase64::Encode(const TArray<uint8>& Source, EBase64Mode Mode)
{
	return Encode(Source.GetData(), static_cast<uint32>(Source.Num()), Mode);
}

FString FBase64::Encode(const FString& Source, EBase64Mode Mode)
{
	const FTCHARToUTF8 Utf8(*Source, Source.Len());
	return Encode(reinterpret_cast<const uint8*>(Utf8.Get()), static_cast<uint32>(Utf8.Length()), Mode);
}

uint32 FBase64::GetDecodedDataSize(const TCHAR* Source, uint32 Length)
{
	const int64 Len = Source ? DataLength(Source, Length) : -1;
	if (Len < 0)
	{
		return 0;
	}
	return static_cast<uint32>((Len / 4) * 3 + (Len % 4 == 0 ? 0 : Len % 4 - 1));
}

bool FBase64::Decode(const TCHAR* Source, uint32 Length, uint8* Dest, EBase64Mode Mode)
{
	if (!Source)
	{
		return Length == 0;
	}
	const int64 Len = DataLength(Source, Length);
	if (Len < 0 || (Len > 0 && !Dest))
	{
		return false;
	}
	uint32 Out = 0;
	uint32 Acc = 0;
	int32 Bits = 0;
	for (int64 i = 0; i < Len; ++i)
	{
		const int32 V = DecodeChar(Source[i], Mode);
		if (V < 0)
		{
			return false;
		}
		Acc = (Acc << 6) | static_cast<uint32>(V);
		Bits += 6;
		if (Bits >= 8)
		{
			Bits -= 8;
			Dest[Out++] = static_cast<uint8>((Acc >> Bits) & 0xFF);
		}
	}
	return true;
}

bool FBase64::Decode(const FString& Source, TArray<uint8>& OutDest, EBase64Mode Mode)
{
	const uint32 Length = static_cast<uint32>(Source.Len());
	if (DataLength(*Source, Length) < 0)
	{
		return false;
	}
	TArray<uint8> Bytes;
	Bytes.SetNumUninitialized(static_cast<int32>(GetDecodedDataSize(*Source, Length)));
	if (!Decode(*Source, Length, Bytes.GetData(), Mode))
	{
		return false;
	}
	OutDest = static_cast<TArray<uint8>&&>(Bytes);
	return true;
}

bool FBase64::Decode(const FString& Source, FString& OutDest, EBase64Mode Mode)
{
	TArray<uint8> Bytes;
	if (!Decode(Source, Bytes, Mode))
	{
		return false;
	}
	OutDest = FString(Bytes.Num(), reinterpret_cast<const ANSICHAR*>(Bytes.GetData()));
	return true;
}
