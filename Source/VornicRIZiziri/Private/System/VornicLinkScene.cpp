#include "System/VornicLinkScene.h"

#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfinedPath.h"
#include "Misc/Paths.h"
#include "Readers/VornicProtoSimReader.h"

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace
{
	bool IsSeparator(TCHAR Char)
	{
		return Char == TCHAR('/') || Char == TCHAR('\\');
	}

	bool EndsName(TCHAR Char)
	{
		return IsSeparator(Char) || Char == TCHAR('?') || Char == TCHAR('#');
	}

	bool IsAsciiLetter(TCHAR Char)
	{
		return (Char >= TCHAR('A') && Char <= TCHAR('Z')) || (Char >= TCHAR('a') && Char <= TCHAR('z'));
	}

	bool IsWebAddress(const FString& Text)
	{
		return Text.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || Text.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase);
	}

	// A drive ("C:...") or a root ("/...", "\...").
	bool IsAbsoluteLocalPath(const FString& Path)
	{
		return (Path.Len() >= 2 && Path[1] == TCHAR(':') && IsAsciiLetter(Path[0])) || (!Path.IsEmpty() && IsSeparator(Path[0]));
	}

	// A host name of a web address given without its scheme: dot-separated labels of letters,
	// digits and hyphens, at least two of them ("packages.example.org", "10.0.0.2"), or "localhost".
	// A single word before a colon is a scheme ("file", "javascript", "smb"), never a host.
	bool IsHostName(const FString& Host)
	{
		if (Host.Equals(TEXT("localhost"), ESearchCase::IgnoreCase))
		{
			return true;
		}
		int32 Labels = 0;
		int32 LabelLength = 0;
		for (int32 Index = 0; Index <= Host.Len(); ++Index)
		{
			if (Index == Host.Len() || Host[Index] == TCHAR('.'))
			{
				if (LabelLength == 0 || Host[Index - 1] == TCHAR('-') || Host[Index - LabelLength] == TCHAR('-'))
				{
					return false;
				}
				++Labels;
				LabelLength = 0;
				continue;
			}
			const TCHAR Char = Host[Index];
			if (!IsAsciiLetter(Char) && !FChar::IsDigit(Char) && Char != TCHAR('-'))
			{
				return false;
			}
			++LabelLength;
		}
		return Labels >= 2;
	}

	// A port: 1 to 65535, without a leading zero.
	bool IsPort(const FString& Digits)
	{
		if (Digits.IsEmpty() || Digits.Len() > 5 || Digits[0] == TCHAR('0'))
		{
			return false;
		}
		int32 Port = 0;
		for (const TCHAR Char : Digits)
		{
			if (!FChar::IsDigit(Char))
			{
				return false;
			}
			Port = Port * 10 + int32(Char - TCHAR('0'));
		}
		return Port <= 65535;
	}

	// A colon before the first separator names a scheme ("file:", "data:", "javascript:"), unless
	// it joins a host name and a port up to the end of the host ("host.example:8080/a").
	bool NamesScheme(const FString& Text)
	{
		int32 Colon = 0;
		while (Colon < Text.Len() && !EndsName(Text[Colon]) && Text[Colon] != TCHAR(':'))
		{
			++Colon;
		}
		if (Colon == Text.Len() || Text[Colon] != TCHAR(':'))
		{
			return false;
		}
		int32 End = Colon + 1;
		while (End < Text.Len() && !EndsName(Text[End]))
		{
			++End;
		}
		return !IsHostName(Text.Left(Colon)) || !IsPort(Text.Mid(Colon + 1, End - Colon - 1));
	}

	// A step that names a hidden folder or file (keys, settings: ".ssh", ".config"); "." itself is
	// the folder it stands in.
	bool NamesHiddenStep(const FString& Path)
	{
		TArray<FString> Steps;
		Path.Replace(TEXT("\\"), TEXT("/")).ParseIntoArray(Steps, TEXT("/"), true);
		for (const FString& Step : Steps)
		{
			if (Step.StartsWith(TEXT(".")) && Step != TEXT("."))
			{
				return true;
			}
		}
		return false;
	}

	// Why an absolute path's text may not be opened from a link: null for a package or scene file.
	// A local name never holds "?" or "#" (a reader would take what follows for a query or a
	// fragment and open another file), and hidden folders and files and the system's device and
	// process folders are never a scene.
	const TCHAR* WhyNotALocalScenePath(const FString& Path)
	{
		if (Path.Contains(TEXT("?")) || Path.Contains(TEXT("#")))
		{
			return TEXT("holds \"?\" or \"#\"");
		}
		if (NamesHiddenStep(Path))
		{
			return TEXT("names a hidden folder or file");
		}
		TArray<FString> Steps;
		Path.Replace(TEXT("\\"), TEXT("/")).ParseIntoArray(Steps, TEXT("/"), true);
		if (IsSeparator(Path[0]) && !Steps.IsEmpty())
		{
			for (const TCHAR* System : {TEXT("dev"), TEXT("proc"), TEXT("sys")})
			{
				if (Steps[0] == System)
				{
					return TEXT("names a system folder");
				}
			}
		}
		if (!FVornicVRPackageManager::IsVRPackage(Path) && !FVornicProtoSimReader::IsSupported(FPaths::GetExtension(Path)))
		{
			return TEXT("is no package or scene file");
		}
		return nullptr;
	}

	// The same for what stands at the path, when anything does: the rule holds for the file the
	// path leads to through symbolic links too (a link to "/proc/self/environ" is refused as that
	// path is), and that file is a regular file (not a device, a pipe or a folder). A link that
	// leads nowhere is refused: what it will name is not known.
	const TCHAR* WhyNotALocalSceneFile(const FString& Path)
	{
		if (const TCHAR* Refusal = WhyNotALocalScenePath(Path))
		{
			return Refusal;
		}
		if (!IsSeparator(Path[0]))
		{
			return nullptr;
		}
		const FTCHARToUTF8 Utf8(*Path);
		struct stat Info;
		if (::lstat(Utf8.Get(), &Info) != 0 && errno == ENOENT)
		{
			return nullptr;
		}
		char* Real = ::realpath(Utf8.Get(), nullptr);
		if (Real == nullptr)
		{
			return TEXT("is no regular file");
		}
		const FString Resolved = UTF8_TO_TCHAR(Real);
		std::free(Real);
		if (const TCHAR* Refusal = Resolved != Path ? WhyNotALocalScenePath(Resolved) : nullptr)
		{
			return Refusal;
		}
		if (::stat(TCHAR_TO_UTF8(*Resolved), &Info) != 0 || !S_ISREG(Info.st_mode))
		{
			return TEXT("is no regular file");
		}
		return nullptr;
	}
}

const TCHAR* FVornicLinkScene::WhyRefused(const FString& Scene)
{
	if (FVornicLinkScene::HasQuoteOrControl(Scene))
	{
		return TEXT("holds a quote or a control character");
	}
	// Judged as the loading reads it, without blanks around it.
	const FString Text = Scene.TrimStartAndEnd();
	if (IsWebAddress(Text))
	{
		return nullptr;
	}
	if (FConfinedPath::HasParentStep(Text))
	{
		return TEXT("holds a \"..\" step");
	}
	if (Text.Len() >= 2 && IsSeparator(Text[0]) && IsSeparator(Text[1]))
	{
		return TEXT("names a network share");
	}
	if (Text.StartsWith(TEXT("~")))
	{
		return TEXT("names a home folder");
	}
	// Relative names too: a hidden folder beside the scene is no scene's either.
	if (NamesHiddenStep(Text))
	{
		return TEXT("names a hidden folder or file");
	}
	if (IsAbsoluteLocalPath(Text))
	{
		return WhyNotALocalSceneFile(Text);
	}
	if (NamesScheme(Text))
	{
		return TEXT("names a scheme other than http and https");
	}
	return nullptr;
}

bool FVornicLinkScene::HasQuoteOrControl(const FString& Text)
{
	for (const TCHAR Char : Text)
	{
		if (Char == TCHAR('"') || Char < 0x20 || Char == 0x7F)
		{
			return true;
		}
	}
	return false;
}
