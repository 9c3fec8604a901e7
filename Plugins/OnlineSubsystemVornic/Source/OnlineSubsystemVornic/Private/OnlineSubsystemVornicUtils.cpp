#include "OnlineSubsystemVornicUtils.h"

#include "Containers/StringConv.h"
#include "HAL/FileManager.h"
#include "Misc/AES.h"
#include "Misc/SecureHash.h"

#include <string>
#include <vector>

namespace
{
	// Closes the text before enciphering; looked for after deciphering, so a wrong key almost
	// always gives nothing.
	constexpr const char* EndMarker = "~|v#]}";
	constexpr size_t EndMarkerLength = 6;

	bool StartsWithHttp(const FString& Url)
	{
		return Url.StartsWith(TEXT("http"), ESearchCase::IgnoreCase);
	}

	bool IsDriveLetter(TCHAR C)
	{
		return (C >= TEXT('A') && C <= TEXT('Z')) || (C >= TEXT('a') && C <= TEXT('z'));
	}

	bool IsRelativePath(const FString& Path)
	{
		if (Path.StartsWith(TEXT("/")) || Path.StartsWith(TEXT("\\\\")))
		{
			return false;
		}
		return !(Path.Len() >= 2 && IsDriveLetter(Path[0]) && Path[1] == TEXT(':'));
	}

	bool FileExists(const FString& Path)
	{
		return !Path.IsEmpty() && IFileManager::Get().FileExists(*Path);
	}

	FString FolderOf(const FString& Path)
	{
		int32 Slash = INDEX_NONE;
		for (int32 Index = Path.Len() - 1; Index >= 0; --Index)
		{
			if (Path[Index] == TEXT('/') || Path[Index] == TEXT('\\'))
			{
				Slash = Index;
				break;
			}
		}
		return Slash == INDEX_NONE ? FString() : Path.Left(Slash);
	}

	bool EndsWithSeparator(const FString& Text)
	{
		return Text.EndsWith(TEXT("/")) || Text.EndsWith(TEXT("\\"));
	}

	FString Combine(const FString& A, const FString& B)
	{
		return A.IsEmpty() || EndsWithSeparator(A) ? A + B : A + TEXT("/") + B;
	}

	FString Append(const FString& A, const FString& B)
	{
		return A.IsEmpty() || EndsWithSeparator(A) || B.StartsWith(TEXT("/")) ? A + B : A + TEXT("/") + B;
	}

	bool IsKeptByte(uint8 C)
	{
		if ((C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C >= '0' && C <= '9'))
		{
			return true;
		}
		switch (C)
		{
		case '-': case '.': case '_': case '~':
		case '!': case '#': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case '/':
		case ':': case ';': case '=': case '?': case '@': case '[': case ']':
		case '%':
			return true;
		default:
			return false;
		}
	}

	// The AES key: the 32 lower-case hexadecimal characters of the MD5 of the key.
	std::string DeriveKey(const FString& Key)
	{
		return std::string(TCHAR_TO_UTF8(*FMD5::HashAnsiString(*Key)));
	}

	int HexValue(TCHAR C)
	{
		if (C >= TEXT('0') && C <= TEXT('9'))
		{
			return C - TEXT('0');
		}
		if (C >= TEXT('a') && C <= TEXT('f'))
		{
			return C - TEXT('a') + 10;
		}
		if (C >= TEXT('A') && C <= TEXT('F'))
		{
			return C - TEXT('A') + 10;
		}
		return -1;
	}
}

FString FOnlineSubsystemVornicUtils::HostOf(const FString& Url)
{
	int32 Start = Url.Find(TEXT("://"), ESearchCase::CaseSensitive);
	Start = Start == INDEX_NONE ? 0 : Start + 3;
	int32 End = Start;
	while (End < Url.Len() && Url[End] != TEXT('/') && Url[End] != TEXT(':') && Url[End] != TEXT('?') && Url[End] != TEXT('#'))
	{
		++End;
	}
	return Url.Mid(Start, End - Start);
}

FString FOnlineSubsystemVornicUtils::ToPercentEncoded(const TCHAR* Text)
{
	static const char* const Digits = "0123456789ABCDEF";
	if (Text == nullptr)
	{
		return FString();
	}
	const std::string Utf8(TCHAR_TO_UTF8(Text));
	FString Result;
	Result.Reserve(static_cast<int32>(Utf8.size()));
	for (const char Raw : Utf8)
	{
		const uint8 Byte = static_cast<uint8>(Raw);
		if (IsKeptByte(Byte))
		{
			Result.AppendChar(static_cast<TCHAR>(Byte));
			continue;
		}
		Result.AppendChar(TCHAR('%'));
		Result.AppendChar(static_cast<TCHAR>(Digits[Byte >> 4]));
		Result.AppendChar(static_cast<TCHAR>(Digits[Byte & 0xF]));
	}
	return Result;
}

FString FOnlineSubsystemVornicUtils::EncodeUrl(const FString& Url)
{
	const FString Host = HostOf(Url);
	if (Host.IsEmpty())
	{
		return Url;
	}
	const int32 Position = Url.Find(Host, ESearchCase::CaseSensitive);
	if (Position == INDEX_NONE)
	{
		return Url;
	}
	const int32 End = Position + Host.Len();
	if (Url.Len() - End < 2)
	{
		return Url;
	}
	return Url.Left(End) + ToPercentEncoded(*Url.Mid(End));
}

bool FOnlineSubsystemVornicUtils::IsNetUrl(const FString& Url)
{
	return StartsWithHttp(Url) || IsRelativePath(Url) || !FileExists(Url);
}

bool FOnlineSubsystemVornicUtils::IsNetUrl(const FString& Url, const FString* BaseUrl)
{
	if (StartsWithHttp(Url))
	{
		return true;
	}
	if (IsRelativePath(Url))
	{
		if (BaseUrl == nullptr || StartsWithHttp(*BaseUrl))
		{
			return true;
		}
		return !FileExists(Combine(FolderOf(*BaseUrl), Url));
	}
	return !FileExists(Url);
}

FString FOnlineSubsystemVornicUtils::ResolveUrl(const FString& Url, bool& bOutIsNetUrl)
{
	return ResolveUrl(Url, bOutIsNetUrl, nullptr);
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
		if (!bBareName || BaseUrl == nullptr)
		{
			return EncodeUrl(Url);
		}
		int32 Slash = INDEX_NONE;
		if (!BaseUrl->FindLastChar(TEXT('/'), Slash))
		{
			return EncodeUrl(Url);
		}
		return Append(BaseUrl->Left(Slash), EncodeUrl(Url));
	}
	FString Local = Url;
	if (BaseUrl != nullptr && IsRelativePath(Url))
	{
		Local = Combine(FolderOf(*BaseUrl), Url);
	}
	return Local.Replace(TEXT("\\"), TEXT("/"));
}

FString FOnlineSubsystemVornicUtils::Encrypt(const FString& PlainText, const FString& Key)
{
	if (PlainText.IsEmpty() || Key.IsEmpty())
	{
		return FString();
	}
	std::string Text(TCHAR_TO_UTF8(*PlainText));
	Text.append(EndMarker, EndMarkerLength);
	const size_t Length = Text.size();
	const size_t Padded = (Length / FAES::AESBlockSize) * FAES::AESBlockSize + FAES::AESBlockSize;
	std::vector<uint8> Buffer(Padded, 0);
	for (size_t Index = 0; Index < Length; ++Index)
	{
		Buffer[Index] = static_cast<uint8>(static_cast<uint8>(Text[Index]) - 1u);
	}
	const std::string AesKey = DeriveKey(Key);
	if (!FAES::EncryptData(Buffer.data(), Buffer.size(), AesKey.c_str()))
	{
		return FString();
	}
	static const char* const Digits = "0123456789ABCDEF";
	FString Hex;
	Hex.Reserve(static_cast<int32>(Padded * 2));
	for (const uint8 Byte : Buffer)
	{
		Hex.AppendChar(static_cast<TCHAR>(Digits[Byte >> 4]));
		Hex.AppendChar(static_cast<TCHAR>(Digits[Byte & 0xF]));
	}
	return Hex;
}

FString FOnlineSubsystemVornicUtils::Decrypt(const FString& CipherText, const FString& Key)
{
	if (CipherText.IsEmpty() || Key.IsEmpty() || CipherText.Len() % 2 != 0)
	{
		return FString();
	}
	std::vector<uint8> Buffer(static_cast<size_t>(CipherText.Len() / 2));
	for (size_t Index = 0; Index < Buffer.size(); ++Index)
	{
		const int High = HexValue(CipherText[static_cast<int32>(Index * 2)]);
		const int Low = HexValue(CipherText[static_cast<int32>(Index * 2 + 1)]);
		if (High < 0 || Low < 0)
		{
			return FString();
		}
		Buffer[Index] = static_cast<uint8>(High * 16 + Low);
	}
	// Only whole blocks are Encrypt's.
	if (Buffer.size() % FAES::AESBlockSize != 0)
	{
		return FString();
	}
	const std::string AesKey = DeriveKey(Key);
	if (!FAES::DecryptData(Buffer.data(), Buffer.size(), AesKey.c_str()))
	{
		return FString();
	}
	std::string Text;
	Text.reserve(Buffer.size());
	for (const uint8 Byte : Buffer)
	{
		Text.push_back(static_cast<char>(static_cast<uint8>(Byte + 1u)));
	}
	const size_t Marker = Text.find(std::string(EndMarker, EndMarkerLength));
	if (Marker == std::string::npos)
	{
		return FString();
	}
	Text.resize(Marker);
	return FString(UTF8_TO_TCHAR(Text.c_str()));
}
