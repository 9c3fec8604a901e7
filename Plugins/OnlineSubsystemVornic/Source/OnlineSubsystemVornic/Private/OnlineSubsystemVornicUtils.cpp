#include "OnlineSubsystemVornicUtils.h"

#include "Containers/StringConv.h"
#include "HAL/FileManager.h"
#include "Misc/Paths.h"

namespace
{
	bool IsHex(ANSICHAR C)
	{
		return (C >= '0' && C <= '9') || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F');
	}

	// Unreserved characters and the reserved ones that delimit a URL's parts.
	bool IsKept(ANSICHAR C)
	{
		if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))
		{
			return true;
		}
		switch (C)
		{
		case '-': case '.': case '_': case '~':
		case ':': case '/': case '?': case '#': case '[': case ']': case '@':
		case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
			return true;
		default:
			return false;
		}
	}
}

FString FOnlineSubsystemVornicUtils::EncodeUrl(const FString& Url)
{
	static const char* const Digits = "0123456789ABCDEF";
	const FTCHARToUTF8 Utf8(*Url, Url.Len());
	const ANSICHAR* Bytes = Utf8.Get();
	const int32 Length = Utf8.Length();
	FString Result;
	Result.Reserve(Length);
	for (int32 Index = 0; Index < Length; ++Index)
	{
		const ANSICHAR C = Bytes[Index];
		const bool bEscape = C == '%' && Index + 2 < Length && IsHex(Bytes[Index + 1]) && IsHex(Bytes[Index + 2]);
		if (IsKept(C) || bEscape)
		{
			Result.AppendChar(static_cast<TCHAR>(C));
			continue;
		}
		const uint8 Byte = static_cast<uint8>(C);
		Result.AppendChar(TCHAR('%'));
		Result.AppendChar(static_cast<TCHAR>(Digits[Byte >> 4]));
		Result.AppendChar(static_cast<TCHAR>(Digits[Byte & 0xF]));
	}
	return Result;
}

FString FOnlineSubsystemVornicUtils::ResolveUrl(const FString& Url, bool& bOutIsNetUrl)
{
	const FString Trimmed = Url.TrimStartAndEnd();
	bOutIsNetUrl = Trimmed.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Trimmed.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase);
	if (bOutIsNetUrl)
	{
		return EncodeUrl(Trimmed);
	}
	return Trimmed.Replace(TEXT("\\"), TEXT("/"));
}

namespace
{
	bool StartsWithHttp(const FString& Url)
	{
		return Url.StartsWith(TEXT("http"), ESearchCase::IgnoreCase);
	}

	// The host of a location: the text after "scheme://" (or from the start without a scheme) up to
	// the first "/", ":", "?" or "#".
	FString HostOf(const FString& Url)
	{
		int32 Start = Url.Find(TEXT("://"));
		Start = Start == INDEX_NONE ? 0 : Start + 3;
		int32 End = Start;
		while (End < Url.Len() && Url[End] != TEXT('/') && Url[End] != TEXT(':') && Url[End] != TEXT('?') && Url[End] != TEXT('#'))
		{
			++End;
		}
		return Url.Mid(Start, End - Start);
	}

	FString FolderOf(const FString& Path)
	{
		return FPaths::GetPath(Path.Replace(TEXT("\\"), TEXT("/")));
	}
}

bool FOnlineSubsystemVornicUtils::IsNetUrl(const FString& Url, const FString* BaseUrl)
{
	if (StartsWithHttp(Url))
	{
		return true;
	}
	if (FPaths::IsRelative(Url))
	{
		if (!BaseUrl || StartsWithHttp(*BaseUrl))
		{
			return true;
		}
		return !IFileManager::Get().FileExists(*FPaths::Combine(FolderOf(*BaseUrl), Url));
	}
	return !IFileManager::Get().FileExists(*Url);
}

FString FOnlineSubsystemVornicUtils::ResolveUrl(const FString& Url, bool& bOutIsNetUrl, const FString* BaseUrl)
{
	bOutIsNetUrl = IsNetUrl(Url, BaseUrl);
	if (bOutIsNetUrl)
	{
		if (StartsWithHttp(Url))
		{
			return EncodeUrl(Url);
		}
		const FString Host = HostOf(Url);
		const bool bBareName = Host.IsEmpty() || Host == Url;
		if (!bBareName || !BaseUrl)
		{
			return EncodeUrl(Url);
		}
		int32 Slash = INDEX_NONE;
		if (!BaseUrl->FindLastChar(TEXT('/'), Slash))
		{
			return EncodeUrl(Url);
		}
		return FPaths::Combine(BaseUrl->Left(Slash), EncodeUrl(Url));
	}
	FString Local = Url;
	if (BaseUrl && FPaths::IsRelative(Url))
	{
		Local = FPaths::Combine(FolderOf(*BaseUrl), Url);
	}
	return Local.Replace(TEXT("\\"), TEXT("/"));
}
