#include "System/VornicLinkScene.h"

#include "Managers/VornicVRPackageManager.h"
#include "Misc/ConfinedPath.h"
#include "Misc/Paths.h"
#include "Readers/VornicProtoSimReader.h"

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

	// A colon before the first separator names a scheme ("file:", "data:", "javascript:"), unless
	// digits alone follow it up to the end of the host: that is a port ("host:8080/a").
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
		while (End < Text.Len() && FChar::IsDigit(Text[End]))
		{
			++End;
		}
		return End == Colon + 1 || (End < Text.Len() && !EndsName(Text[End]));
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
	if (IsAbsoluteLocalPath(Text))
	{
		const bool bSceneFile = FVornicVRPackageManager::IsVRPackage(Text) || FVornicProtoSimReader::IsSupported(FPaths::GetExtension(Text));
		return bSceneFile ? nullptr : TEXT("is no package or scene file");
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
