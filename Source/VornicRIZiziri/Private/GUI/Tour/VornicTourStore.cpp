/*
 * Remembers which tours are done in a text file with one name per line, mirrored by a set shared
 * across the process. Load reads the file on first use, and the queries and changes go through it.
 * A change updates the set first, and Save then rewrites the file from it.
 */
#include "GUI/Tour/VornicTourStore.h"

#include "HAL/FileManager.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/CappedFile.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicTourStore, Log, All);

// Save writes ids as text, so changing one of these strings would stop matching entries already
// saved under it.
const FName FVornicTourStore::Portal(TEXT("Portal"));
const FName FVornicTourStore::SceneDesktop(TEXT("Scene.Desktop"));
const FName FVornicTourStore::SceneMobile(TEXT("Scene.Mobile"));
const FName FVornicTourStore::SceneVR(TEXT("Scene.VR"));
const FName FVornicTourStore::SceneAR(TEXT("Scene.AR"));

namespace VornicTourStoreState
{
	bool GVornicToursLoaded = false;

	TSet<FName>& Done()
	{
		static TSet<FName> Set;
		return Set;
	}
}

// Falls back to the project's Saved directory when there is no paths manager or it gives an empty
// directory.
FString FVornicTourStore::GetFilePath()
{
	FString Directory;
	if (FVornicPathsManager* Paths = FVornicPathsManager::Get())
	{
		Directory = Paths->GetDataDirectory();
	}
	if (Directory.IsEmpty())
	{
		Directory = FPaths::ProjectSavedDir();
	}
	return FPaths::Combine(Directory, TEXT("tours.txt"));
}

// Returns the shared set itself, not a copy, so MarkDone and ResetAll change it in place.
TSet<FName>& FVornicTourStore::Load()
{
	TSet<FName>& Set = VornicTourStoreState::Done();
	if (VornicTourStoreState::GVornicToursLoaded)
	{
		return Set;
	}
	// Set first: a failed read is not tried again in this process.
	VornicTourStoreState::GVornicToursLoaded = true;
	const FString Path = GetFilePath();
	if (!IFileManager::Get().FileExists(*Path))
	{
		return Set;
	}
	FString Text;
	FString Error;
	if (!LoadCappedTextFile(Path, MaxFileBytes, Text, Error))
	{
		UE_LOG(LogVornicTourStore, Warning, TEXT("Tours file not read: %s"), *Error);
		return Set;
	}
	TArray<FString> Lines;
	// Blank lines are kept by the split and dropped by the empty check below.
	Text.ParseIntoArrayLines(Lines, false);
	for (const FString& Line : Lines)
	{
		const FString Id = Line.TrimStartAndEnd();
		// Only plain names: a line that cannot be a name is skipped.
		if (!Id.IsEmpty() && Id.Len() < NAME_SIZE)
		{
			Set.Add(FName(*Id));
		}
	}
	return Set;
}

void FVornicTourStore::Save()
{
	// Going through Load brings in the file's earlier entries before the file is rewritten.
	const TSet<FName>& Set = Load();
	const FString Path = GetFilePath();
	if (Set.Num() == 0)
	{
		// An empty set is stored as no file at all; a file that is already missing is not an
		// error.
		IFileManager::Get().Delete(*Path, false, true, true);
		return;
	}
	FString Text;
	for (const FName& Id : Set)
	{
		Text += Id.ToString();
		Text += TEXT("\n");
	}
	// UTF-8, replacing the old file whole (the save goes through a temporary file).
	if (!FFileHelper::SaveStringToFile(Text, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM))
	{
		UE_LOG(LogVornicTourStore, Warning, TEXT("Tours file not written: %s"), *Path);
	}
}

// Only reports the flag and, unlike IsDone, does not trigger a read.
bool FVornicTourStore::IsLoaded()
{
	return VornicTourStoreState::GVornicToursLoaded;
}

bool FVornicTourStore::IsDone(const FName& TourId)
{
	return Load().Contains(TourId);
}

void FVornicTourStore::MarkDone(const FName& TourId)
{
	if (TourId.IsNone())
	{
		return;
	}
	TSet<FName>& Set = Load();
	// The runner marks a tour both when it starts and when it finishes; this check spares the
	// second disk write.
	if (Set.Contains(TourId))
	{
		return;
	}
	Set.Add(TourId);
	Save();
}

void FVornicTourStore::ResetAll()
{
	// The set is emptied first, so the Save that follows deletes the file.
	Load().Reset();
	Save();
}
