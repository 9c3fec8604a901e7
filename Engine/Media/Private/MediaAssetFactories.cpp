// Media assets described in Content/: "Type = MediaPlayer" (optional PlayOnOpen and Loop, 0/1) and
// "Type = FileMediaSource" with File, the media file found as FContentRegistry::FindDescribedFile
// says (beside the description or where the build writes the media it makes). A source whose file
// is missing loads as null.
#include "Engine/ContentRegistry.h"
#include "MediaPlayer.h"
#include "MediaSource.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	FName AssetName(const FContentAssetDescription& Desc)
	{
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		return FName(*Desc.Path.Mid(Slash + 1));
	}

	UObject* MakeMediaPlayer(const FContentAssetDescription& Desc)
	{
		UMediaPlayer* Player = NewObject<UMediaPlayer>(CreatePackage(*Desc.Path), UMediaPlayer::StaticClass(), AssetName(Desc));
		double Number = 0.0;
		if (Desc.Root.GetNumber(TEXT("PlayOnOpen"), Number))
		{
			Player->PlayOnOpen = Number != 0.0;
		}
		if (Desc.Root.GetNumber(TEXT("Loop"), Number))
		{
			Player->SetLooping(Number != 0.0);
		}
		return Player;
	}

	UObject* MakeFileMediaSource(const FContentAssetDescription& Desc)
	{
		const FString File = FContentRegistry::FindDescribedFile(Desc, Desc.Root.Get(TEXT("File")));
		if (File.IsEmpty())
		{
			return nullptr;
		}
		UFileMediaSource* Source = NewObject<UFileMediaSource>(CreatePackage(*Desc.Path), UFileMediaSource::StaticClass(), AssetName(Desc));
		Source->SetFilePath(File);
		return Source;
	}

	struct FRegisterMediaFactories
	{
		FRegisterMediaFactories()
		{
			FContentRegistry::Get().RegisterAssetFactory(TEXT("MediaPlayer"), &MakeMediaPlayer);
			FContentRegistry::Get().RegisterAssetFactory(TEXT("FileMediaSource"), &MakeFileMediaSource);
		}
	};
	const FRegisterMediaFactories GRegisterMediaFactories;
}
