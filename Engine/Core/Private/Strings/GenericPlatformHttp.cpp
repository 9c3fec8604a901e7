#include "GenericPlatform/GenericPlatformHttp.h"

#include "Misc/Redaction.h"

#include <string>

namespace
{
	bool IsUnreserved(unsigned char C)
	{
		return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '.' || C == '_' || C == '~';
	}

	int32 HexValue(TCHAR C)
	{
		if (C >= '0' && C <= '9') return C - '0';
		if (C >= 'a' && C <= 'f') return C - 'a' + 10;
		if (C >= 'A' && C <= 'F') return C - 'A' + 10;
		return -1;
	}
}

FString FGenericPlatformHttp::UrlEncode(const FString& UnencodedString)
{
	static const char Hex[] = "0123456789ABCDEF";
	const FTCHARToUTF8 Utf8(*UnencodedString, UnencodedString.Len());
	FString Result;
	Result.Reserve(Utf8.Length());
	for (int32 i = 0; i < Utf8.Length(); ++i)
	{
		const unsigned char C = static_cast<unsigned char>(Utf8.Get()[i]);
		if (IsUnreserved(C))
		{
			Result.AppendChar(TCHAR(C));
		}
		else
		{
			Result.AppendChar(TCHAR('%'));
			Result.AppendChar(TCHAR(Hex[C >> 4]));
			Result.AppendChar(TCHAR(Hex[C & 15]));
		}
	}
	return Result;
}

FString FGenericPlatformHttp::UrlDecode(const FString& EncodedString)
{
	// Work on UTF-8 so that multi-byte sequences split across escapes join up again.
	const FTCHARToUTF8 Utf8(*EncodedString, EncodedString.Len());
	std::string Bytes;
	Bytes.reserve(static_cast<size_t>(Utf8.Length()));
	const char* P = Utf8.Get();
	const int32 Len = Utf8.Length();
	for (int32 i = 0; i < Len; ++i)
	{
		const char C = P[i];
		if (C == '+')
		{
			Bytes.push_back(' ');
		}
		else if (C == '%')
		{
			const int32 Hi = i + 1 < Len ? HexValue(TCHAR(static_cast<unsigned char>(P[i + 1]))) : -1;
			const int32 Lo = i + 2 < Len ? HexValue(TCHAR(static_cast<unsigned char>(P[i + 2]))) : -1;
			if (Hi >= 0 && Lo >= 0)
			{
				Bytes.push_back(static_cast<char>((Hi << 4) | Lo));
				i += 2;
			}
			else
			{
				Bytes.push_back(C);
			}
		}
		else
		{
			Bytes.push_back(C);
		}
	}
	return FString(static_cast<int32>(Bytes.size()), Bytes.data());
}

FString FGenericPlatformHttp::HtmlEncode(const FString& UnencodedString)
{
	FString Result;
	Result.Reserve(UnencodedString.Len());
	for (const TCHAR C : UnencodedString)
	{
		switch (C)
		{
		case '&': Result += TEXT("&amp;"); break;
		case '"': Result += TEXT("&quot;"); break;
		case '\'': Result += TEXT("&#39;"); break;
		case '<': Result += TEXT("&lt;"); break;
		case '>': Result += TEXT("&gt;"); break;
		default: Result.AppendChar(C); break;
		}
	}
	return Result;
}

FString FGenericPlatformHttp::GetUrlDomain(const FString& Url)
{
	FString Rest = Url;
	const int32 Scheme = Rest.Find(TEXT("://"), ESearchCase::CaseSensitive);
	if (Scheme != INDEX_NONE)
	{
		Rest.RightChopInline(Scheme + 3);
	}
	int32 End = Rest.Len();
	for (int32 i = 0; i < Rest.Len(); ++i)
	{
		if (Rest[i] == '/' || Rest[i] == '?' || Rest[i] == '#')
		{
			End = i;
			break;
		}
	}
	FString Authority = Rest.Left(End);
	int32 At = INDEX_NONE;
	if (Authority.FindLastChar(TCHAR('@'), At))
	{
		Authority.RightChopInline(At + 1);
	}
	if (Authority.StartsWith(TEXT("[")))
	{
		int32 Close = INDEX_NONE;
		if (Authority.FindChar(TCHAR(']'), Close))
		{
			return Authority.Mid(1, Close - 1);
		}
	}
	int32 Colon = INDEX_NONE;
	if (Authority.FindChar(TCHAR(':'), Colon))
	{
		Authority.LeftInline(Colon);
	}
	return Authority;
}

FString FGenericPlatformHttp::GetUrlForLogging(const FString& Url)
{
	constexpr int32 MaxShown = 200;
	FString Shown = FRedaction::Address(Url);
	if (Shown.Len() > MaxShown)
	{
		Shown = Shown.Left(MaxShown) + TEXT("...");
	}
	return Shown;
}

bool FGenericPlatformHttp::GetUrlParameter(const FString& Url, const FString& ParameterName, FString& OutValue)
{
	int32 Question = INDEX_NONE;
	if (!Url.FindChar(TCHAR('?'), Question))
	{
		return false;
	}
	FString Query = Url.Mid(Question + 1);
	int32 Hash = INDEX_NONE;
	if (Query.FindChar(TCHAR('#'), Hash))
	{
		Query.LeftInline(Hash);
	}
	TArray<FString> Pairs;
	Query.ParseIntoArray(Pairs, TEXT("&"));
	for (const FString& Pair : Pairs)
	{
		FString Key = Pair;
		FString Value;
		Pair.Split(TEXT("="), &Key, &Value);
		if (UrlDecode(Key).Equals(ParameterName, ESearchCase::CaseSensitive))
		{
			OutValue = UrlDecode(Value);
			return true;
		}
	}
	return false;
}

bool FGenericPlatformHttp::IsURLEncoded(const FString& Text)
{
	for (const TCHAR C : Text)
	{
		if (C >= 0x80 || (!IsUnreserved(static_cast<unsigned char>(C)) && C != '%' && C != '+'))
		{
			return false;
		}
	}
	return true;
}
