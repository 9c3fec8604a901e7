#include "Managers/VornicVRPackageGameManager.h"

#include "Managers/VornicPathsManager.h"

#include "Async/Async.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/FileManager.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Package/VRPackageMetaData.h"
#include "Package/VRPackageTypes.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicViewerGameState.h"
#include "VornicZipInside.h"

FVornicVRPackageGameManager& FVornicVRPackageGameManager::Get()
{
	static TUniquePtr<FVornicVRPackageGameManager> Instance(new FVornicVRPackageGameManager());
	return *Instance;
}

void FVornicVRPackageGameManager::Init()
{
	if (bInitialized)
	{
		return;
	}
	DataDirectory = FVornicPathsManager::Get()->GetDataDirectory();
	bInitialized = true;
}

void FVornicVRPackageGameManager::Shutdown()
{
}

// ---- Saving the running scene as a package ----

namespace
{
	// The state of one running save, shared by its steps.
	struct FSaveVRPackInfo
	{
		FVornicOnVRPackageSaved OnFinished;
		FBox SceneBounds = FBox(ForceInit);
		FString SceneGuid;
		FString TempDirectory;
		FString PackagePath;
		bool bHasThumbnail = false;
		TArray<FColor> ThumbnailPixels;
		FIntRect ThumbnailRect;
		bool bMakeExecutable = false;
		bool bExecutableFailed = false;
		bool bWritten = false;
		// The document writer, kept until its note recordings are written.
		TSharedPtr<VornicProtobufWriter> Writer;
	};

	FString NewGuidText()
	{
		return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	}

	// The package's files in its folder, then the archive (description first). Worker thread.
	void Pack(const FString& Name, FSaveVRPackInfo& Info, const FString& OpenSceneFolder, IImageWrapperModule* Images)
	{
		FGuid NameGuid;
		const bool bNameIsGuid = FGuid::Parse(Name, NameGuid);
		const FString PackageGuid = bNameIsGuid ? Name : NewGuidText();

		FPackageData Package;
		Package.Guid = PackageGuid;
		Package.Title = bNameIsGuid ? FString() : Name;
		Package.Version = TEXT("0.1");
		Package.ResourcesID.Add(Info.SceneGuid);
		Package.Resources.Add({Info.SceneGuid, FString::Printf(TEXT("Shared Packages/%s/%s.%s"), *PackageGuid, *Info.SceneGuid, TEXT("vrsim")),
			TEXT("vrsim"), TEXT("160005")});

		IFileManager& Files = IFileManager::Get();
		const int32 NumPixels = Info.ThumbnailRect.Width() * Info.ThumbnailRect.Height();
		if (Info.bHasThumbnail && !Info.ThumbnailPixels.IsEmpty() && Info.ThumbnailPixels.Num() >= NumPixels)
		{
			const FString ImageGuid = NewGuidText();
			Package.ImageID = ImageGuid;
			const TSharedPtr<IImageWrapper> Png = Images ? Images->CreateImageWrapper(EImageFormat::PNG) : nullptr;
			if (Png && Png->SetRaw(Info.ThumbnailPixels.GetData(), int64(NumPixels) * int64(sizeof(FColor)), Info.ThumbnailRect.Width(),
						   Info.ThumbnailRect.Height(), ERGBFormat::BGRA, 8))
			{
				const TArray64<uint8> Encoded = Png->GetCompressed();
				FFileHelper::SaveArrayToFile(TArray<uint8>(Encoded.GetData(), int32(Encoded.Num())), *(Info.TempDirectory / ImageGuid + TEXT(".png")));
			}
			Package.Resources.Add({ImageGuid, FString::Printf(TEXT("Shared Packages/%s/%s.%s"), *PackageGuid, *ImageGuid, TEXT("png")), TEXT("png"),
				TEXT("0.1")});
		}

		FVRPackageMetaData MetaData;
		FVRPackageResourcesData Scene;
		Scene.Id = Info.SceneGuid;
		MetaData.Resources.Add(TEXT("vrsim"), Scene);
		const double ToMetres = double(0.01f);
		const FBox Bounds = Info.SceneBounds.IsValid ? FBox(Info.SceneBounds.Min * ToMetres, Info.SceneBounds.Max * ToMetres) : Info.SceneBounds;
		FString Json;
		if (FVornicVRPackageManager::SerializeVRPackageJson(PackageGuid, Package, MetaData, &Json, Bounds))
		{
			FFileHelper::SaveStringToFile(Json, *(Info.TempDirectory / PackageGuid + TEXT(".json")), FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM);
		}
		const FString Languages = OpenSceneFolder.IsEmpty() ? FString() : OpenSceneFolder / TEXT("languages.lang");
		if (!Languages.IsEmpty() && Files.FileExists(*Languages))
		{
			Files.Copy(*(Info.TempDirectory / TEXT("languages.lang")), *Languages, true);
		}

		Info.bWritten = Info.bWritten && FVornicZipInside::CreateZipFromFolder(Info.TempDirectory, Info.PackagePath, TEXT("json"));
		Files.DeleteDirectory(*Info.TempDirectory, false, true);
		if (Info.bMakeExecutable && Info.bWritten)
		{
			const FString Exe = FPaths::ChangeExtension(Info.PackagePath, TEXT("exe"));
			if (FVornicVRPackageManager::Get().VRPackageToExe(Info.PackagePath, Exe))
			{
				Info.PackagePath = Exe;
			}
			else
			{
				Info.bExecutableFailed = true;
			}
		}
	}
}

void FVornicVRPackageGameManager::SaveVRPackage(const FVRPackageSaveData& Data)
{
	bSaving = true;
	const TSharedRef<FSaveVRPackInfo> Info = MakeShared<FSaveVRPackInfo>();
	Info->OnFinished = Data.OnFinished;
	Info->bHasThumbnail = Data.bCaptureThumbnail;
	Info->bMakeExecutable = Data.bMakeExecutable;

	UWorld* World = Data.World;
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = GameState ? GameState->GetSceneManager() : nullptr;
	if (Data.bCaptureThumbnail && Scenes)
	{
		Info->ThumbnailRect = FIntRect(0, 0, ThumbnailWidth, ThumbnailHeight);
		if (!Scenes->CaptureSceneToImage(Data.ThumbnailTransform, Info->ThumbnailPixels, Info->ThumbnailRect))
		{
			Info->bHasThumbnail = false;
			Info->ThumbnailPixels.Empty();
		}
	}
	else
	{
		Info->bHasThumbnail = false;
	}
	if (World)
	{
		for (TActorIterator<AVornicDocumentNode> It(World); It; ++It)
		{
			if (IsValid(*It) && !It->IsActorBeingDestroyed())
			{
				Info->SceneBounds = It->GetOverallBoundingBox();
				break;
			}
		}
	}

	Info->SceneGuid = NewGuidText();
	Info->TempDirectory = Data.Directory / Data.Name + TEXT("_Temp");
	Info->PackagePath = Data.Directory / Data.Name + TEXT(".vrpackage");
	IFileManager::Get().MakeDirectory(*Info->TempDirectory, true);
	Info->Writer = MakeShared<VornicProtobufWriter>(Info->TempDirectory / Info->SceneGuid + TEXT(".vrsim"), World, GameState);

	const FString Name = Data.Name;
	const FString OpenSceneFolder = FPaths::GetPath(FVornicVRPackageManager::Get().GetSceneUrl());
	// Modules are loaded on the game thread only.
	IImageWrapperModule* Images = Info->bHasThumbnail ? &FModuleManager::LoadModuleChecked<IImageWrapperModule>(TEXT("ImageWrapper")) : nullptr;
	auto Complete = [this, Info, Name, OpenSceneFolder, Images]() {
		Info->bWritten = Info->Writer && Info->Writer->WasWritten();
		Async(EAsyncExecution::TaskGraph, [this, Info, Name, OpenSceneFolder, Images]() {
			Pack(Name, *Info, OpenSceneFolder, Images);
			AsyncTask(ENamedThreads::GameThread, [this, Info]() {
				// The writer goes only now: this may have begun inside its own completion notice.
				Info->Writer.Reset();
				bSaving = false;
				LastSavedPackage = Info->PackagePath;
				Info->OnFinished.ExecuteIfBound(Info->bWritten, Info->PackagePath);
			});
		});
	};
	if (Info->Writer->bWaitingForRecordings && !Info->Writer->bRecordingsFinished)
	{
		Info->Writer->OnWriteCompleted.BindLambda(Complete);
	}
	else
	{
		Complete();
	}
}
