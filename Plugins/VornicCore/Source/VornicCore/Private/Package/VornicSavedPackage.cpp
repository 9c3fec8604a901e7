/*
 * Decides whether the saved copy of a package is still up to date with the server's. IsCurrent
 * checks that the Guid can serve as a folder name, looks for the saved JSON file, then compares
 * the server's date with the saved one, and explains each outcome in OutExplanation. LaterDate
 * uses the same date parser to choose between two texts.
 */
#include "Package/VornicSavedPackage.h"

#include "Managers/VornicPathsManager.h"
#include "Misc/DateTime.h"

#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace VornicSavedPackage
{
	bool IsSafeFolderName(const FString& Name)
	{
		if (Name.IsEmpty() || Name.Len() > 128)
		{
			return false;
		}
		for (const TCHAR C : Name)
		{
			// Dots and slashes are excluded, so a name such as ".." cannot lead the path built in
			// IsCurrent out of Packages.
			const bool bOk = (C >= '0' && C <= '9') || (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '-' || C == '_';
			if (!bOk)
			{
				return false;
			}
		}
		return true;
	}

	bool ParseServerDate(const FString& Text, FDateTime& OutDate)
	{
		const FString Trimmed = Text.TrimStartAndEnd();
		return !Trimmed.IsEmpty() && (FDateTime::ParseIso8601(*Trimmed, OutDate) || FDateTime::Parse(Trimmed, OutDate));
	}

	FString LaterDate(const FString& A, const FString& B)
	{
		FDateTime DateA, DateB;
		const bool bA = ParseServerDate(A, DateA);
		const bool bB = ParseServerDate(B, DateB);
		if (bA && bB)
		{
			return DateB > DateA ? B : A;
		}
		// A readable date beats an unreadable one; when neither can be read, A is returned, as it
		// is for equal dates.
		return bB ? B : A;
	}

	bool IsCurrent(const FVRPackageMetaData& MetaData, FString& OutExplanation)
	{
		namespace fs = std::filesystem;
		if (!IsSafeFolderName(MetaData.Guid))
		{
			OutExplanation = TEXT("no valid package id");
			return false;
		}
		const fs::path Folder = fs::path(TCHAR_TO_UTF8(*FVornicPathsManager::Get()->GetDataDirectory())) / "Packages" / TCHAR_TO_UTF8(*MetaData.Guid);
		const fs::path Saved = Folder / (std::string(TCHAR_TO_UTF8(*MetaData.Guid)) + ".json");
		std::error_code Error;
		if (!fs::is_regular_file(Saved, Error))
		{
			OutExplanation = TEXT("not saved");
			return false;
		}
		FDateTime ServerDate;
		const FString ServerText = MetaData.ResourceUpdatedDate.IsEmpty() ? MetaData.Date : MetaData.ResourceUpdatedDate;
		// A ResourceUpdatedDate that is present but unreadable still falls back to Date.
		if (!ParseServerDate(ServerText, ServerDate) && !ParseServerDate(MetaData.Date, ServerDate))
		{
			OutExplanation = TEXT("saved; the server gives no date");
			return true;
		}
		FDateTime SavedDate;
		bool bHaveSavedDate = false;
		std::ifstream Served(Folder / ".served");
		if (Served)
		{
			std::stringstream Buffer;
			Buffer << Served.rdbuf();
			bHaveSavedDate = ParseServerDate(FString(UTF8_TO_TCHAR(Buffer.str().c_str())), SavedDate);
		}
		// Without a readable date in ".served", the JSON file's modification time stands in.
		if (!bHaveSavedDate)
		{
			struct stat Info;
			if (::stat(Saved.c_str(), &Info) != 0)
			{
				OutExplanation = TEXT("saved copy cannot be read");
				return false;
			}
			SavedDate = FDateTime::FromUnixTimestamp(int64(Info.st_mtime));
		}
		// Equal dates count as current.
		if (SavedDate < ServerDate)
		{
			OutExplanation = TEXT("saved copy is older than the server's");
			return false;
		}
		OutExplanation = TEXT("saved copy is current");
		return true;
	}
}
