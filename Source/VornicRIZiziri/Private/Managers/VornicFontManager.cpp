#include "Managers/VornicFontManager.h"

#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Misc/FileHelper.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"

namespace
{
	// Font files this build reads: TrueType, OpenType and collections, by their first four bytes.
	bool IsFontFile(const TArray<uint8>& Bytes)
	{
		if (Bytes.Num() < 12)
		{
			return false;
		}
		const uint32 Tag = (uint32(Bytes[0]) << 24) | (uint32(Bytes[1]) << 16) | (uint32(Bytes[2]) << 8) | uint32(Bytes[3]);
		return Tag == 0x00010000u || Tag == 0x4F54544Fu /* OTTO */ || Tag == 0x74727565u /* true */ || Tag == 0x74746366u /* ttcf */;
	}
}

AVornicFontManager::AVornicFontManager()
{
	PrimaryActorTick.bCanEverTick = false;
	// The game state's replicated reference to it must resolve on clients.
	bReplicates = true;
}

void AVornicFontManager::SetSceneTextFont_Implementation(const FString& FileName)
{
	SetSceneTextFont_Internal(FileName);
}

void AVornicFontManager::SetSceneTextFont_Internal(FString FileName)
{
	bSceneTextFontSet = true;
	if (!LoadNewDynamicFont(FileName))
	{
		return;
	}
	SceneTextFontName = FileName;
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = State ? State->GetVornicData() : nullptr;
	if (!Data)
	{
		return;
	}
	for (const TPair<uint32, AVornicVariableWriterNode*>& Writer : Data->GetAllVariableWriters())
	{
		if (IsValid(Writer.Value))
		{
			Writer.Value->SetNodeFont_Internal(FileName);
		}
	}
}

bool AVornicFontManager::LoadNewDynamicFont(FString FontName)
{
	if (FontName.IsEmpty())
	{
		return false;
	}
	for (const TPair<FString, TArray<uint8>>& Loaded : LoadedFontsByName)
	{
		if (Loaded.Key.Equals(FontName, ESearchCase::IgnoreCase))
		{
			return true;
		}
	}
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!State || !State->GetResourcesUtils())
	{
		return false;
	}
	// A name that leaves the resources folder names no file.
	const FString Path = AVornicResourcesUtils::GetResourcePath(FontName);
	TArray<uint8> Bytes;
	if (Path.IsEmpty() || !FFileHelper::LoadFileToArray(Bytes, *Path) || !IsFontFile(Bytes))
	{
		return false;
	}
	LoadedFontsByName.Add(FontName, MoveTemp(Bytes));
	return true;
}

const TArray<uint8>* AVornicFontManager::GetOrLoadFont(const FString& FontName)
{
	if (!LoadNewDynamicFont(FontName))
	{
		return nullptr;
	}
	for (const TPair<FString, TArray<uint8>>& Loaded : LoadedFontsByName)
	{
		if (Loaded.Key.Equals(FontName, ESearchCase::IgnoreCase))
		{
			return &Loaded.Value;
		}
	}
	return nullptr;
}
