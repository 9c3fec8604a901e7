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
#include "Characters/VornicCommonCharacter.h"
#include "Components/InputComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/DateTime.h"
#include "HAL/PlatformProcess.h"
#include "StereoRendering.h"
#include "System/VornicFileDialog.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"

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
		FVornicOnVRPackageSaved OnSaved;
		FBox SceneBounds = FBox(ForceInit);
		FString SceneGuid;
		FString TempFolder;
		FString PackagePath;
		bool bHasPreview = false;
		TArray<FColor> PreviewPixels;
		FIntRect PreviewRect;
		bool bMakeExe = false;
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
		Package.ResourcesId.Add(Info.SceneGuid);
		Package.Resources.Add({Info.SceneGuid, FString::Printf(TEXT("Shared Packages/%s/%s.%s"), *PackageGuid, *Info.SceneGuid, TEXT("vrsim")),
			TEXT("vrsim"), TEXT("160005")});

		IFileManager& Files = IFileManager::Get();
		const int32 NumPixels = Info.PreviewRect.Width() * Info.PreviewRect.Height();
		if (Info.bHasPreview && !Info.PreviewPixels.IsEmpty() && Info.PreviewPixels.Num() >= NumPixels)
		{
			const FString ImageGuid = NewGuidText();
			Package.ImageId = ImageGuid;
			const TSharedPtr<IImageWrapper> Png = Images ? Images->CreateImageWrapper(EImageFormat::PNG) : nullptr;
			if (Png && Png->SetRaw(Info.PreviewPixels.GetData(), int64(NumPixels) * int64(sizeof(FColor)), Info.PreviewRect.Width(),
						   Info.PreviewRect.Height(), ERGBFormat::BGRA, 8))
			{
				const TArray64<uint8> Encoded = Png->GetCompressed();
				FFileHelper::SaveArrayToFile(TArray<uint8>(Encoded.GetData(), int32(Encoded.Num())), *(Info.TempFolder / ImageGuid + TEXT(".png")));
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
			FFileHelper::SaveStringToFile(Json, *(Info.TempFolder / PackageGuid + TEXT(".json")), FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM);
		}
		const FString Languages = OpenSceneFolder.IsEmpty() ? FString() : OpenSceneFolder / TEXT("languages.lang");
		if (!Languages.IsEmpty() && Files.FileExists(*Languages))
		{
			Files.Copy(*(Info.TempFolder / TEXT("languages.lang")), *Languages, true);
		}

		Info.bWritten = Info.bWritten && FVornicZipInside::CreateZipFromFolder(Info.TempFolder, Info.PackagePath, TEXT("json"));
		Files.DeleteDirectory(*Info.TempFolder, false, true);
		if (Info.bMakeExe && Info.bWritten)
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
	Info->OnSaved = Data.OnSaved;
	Info->bHasPreview = Data.bCapturePreview;
	Info->bMakeExe = Data.bMakeExe;

	UWorld* SaveWorld = Data.World;
	AVornicViewerGameState* GameState = SaveWorld ? SaveWorld->GetGameState<AVornicViewerGameState>() : nullptr;
	UVornicViewerSceneManager* Scenes = GameState ? GameState->GetSceneManager() : nullptr;
	AVornicController* Controller = FirstVornicController(SaveWorld);
	bool bCaptured = false;
	if (Controller)
	{
		// The user's build target would be written as a gadget of the scene.
		if (IVornicCharacterInterface* Character = Controller->GetSimCharacter())
		{
			Character->SetSceneBuildTarget(nullptr, FVornicSetTargetInfo());
		}
		// A standalone headset renders no thumbnail.
		if (Data.bCapturePreview && Controller->GetDeviceData().DeviceCategory != EDeviceCategory::eStandaloneHMD)
		{
			Info->PreviewRect = FIntRect(0, 0, ThumbnailWidth, ThumbnailHeight);
			bCaptured = Scenes && Scenes->CaptureSceneToImage(Data.PreviewTransform, Info->PreviewPixels, Info->PreviewRect);
		}
	}
	if (!bCaptured)
	{
		Info->bHasPreview = false;
		Info->PreviewPixels.Empty();
	}
	if (Scenes)
	{
		// The bounds of the last save stay when the scene's root is gone.
		Info->SceneBounds = Scenes->GetSceneBound();
	}

	Info->SceneGuid = NewGuidText();
	Info->PackagePath = Data.Folder / Data.Name + TEXT(".vrpackage");
	// The document writer writes only inside the viewer's folders; a package the user places
	// elsewhere is put together in the save folder.
	Info->TempFolder = Data.Folder / Data.Name + TEXT("_Temp");
	if (!FVornicVRPackageManager::IsInsideViewerFolders(Info->TempFolder))
	{
		Info->TempFolder = FVornicVRPackageManager::GetVRPackagesSaveDir() / TEXT("Temp") / (Data.Name + TEXT("_") + NewGuidText() + TEXT("_Temp"));
	}
	IFileManager::Get().MakeDirectory(*Info->TempFolder, true);
	Info->Writer = MakeShared<VornicProtobufWriter>(Info->TempFolder / Info->SceneGuid + TEXT(".vrsim"), SaveWorld, GameState);

	const FString Name = Data.Name;
	const FString OpenSceneFolder = FPaths::GetPath(FVornicVRPackageManager::Get().GetSceneUrl());
	// Modules are loaded on the game thread only.
	IImageWrapperModule* Images = Info->bHasPreview ? &FModuleManager::LoadModuleChecked<IImageWrapperModule>(TEXT("ImageWrapper")) : nullptr;
	auto Complete = [this, Info, Name, OpenSceneFolder, Images](bool bInsideWriterNotice) {
		Info->bWritten = Info->Writer && Info->Writer->WasWritten();
		// The writer and its document go as soon as it is done, not with the package: inside its own
		// completion notice only at the game thread's next turn.
		TSharedPtr<VornicProtobufWriter> Writer = MoveTemp(Info->Writer);
		Info->Writer.Reset();
		if (bInsideWriterNotice)
		{
			AsyncTask(ENamedThreads::GameThread, [Writer]() {});
		}
		Async(EAsyncExecution::TaskGraph, [this, Info, Name, OpenSceneFolder, Images]() {
			Pack(Name, *Info, OpenSceneFolder, Images);
			AsyncTask(ENamedThreads::GameThread, [this, Info]() {
				bSaving = false;
				if (!bShareBackInProgress)
				{
					LastSavedPackage = Info->PackagePath;
				}
				Info->OnSaved.ExecuteIfBound(Info->bWritten, Info->PackagePath);
				UWorld* ShownIn = World.Get();
				if (Info->bExecutableFailed && ShownIn && ShownIn->GetGameInstance())
				{
					if (UVornicGameInstance* Game = Cast<UVornicGameInstance>(ShownIn->GetGameInstance()))
					{
						if (UVornicUIManager* UI = Game->GetUIManager())
						{
							UI->ShowMessage(FString(), VornicNewPortalLoc(TEXT("SaveExeFailed"), TEXT("The package was saved, but it could not be made into a program.")),
								FMessageCallbacks());
						}
					}
				}
			});
		});
	};
	if (Info->Writer->bWaitingForRecordings && !Info->Writer->bRecordingsFinished)
	{
		Info->Writer->OnWriteCompleted.BindLambda([Complete]() { Complete(true); });
	}
	else
	{
		Complete(false);
	}
}

// ---- The user's save ----

namespace
{
	// The date-time folder of this run's saves without a path, and how many saves asked so far.
	FString& DefaultSaveFolderName()
	{
		static FString Name;
		return Name;
	}
	int32 SaveCounter = 0;

	void HoldStill(AVornicController* Controller, bool bHold, TEnumAsByte<EMovementMode>& SavedMode)
	{
		APawn* Pawn = Controller->GetPawn();
		if (Pawn && Pawn->InputComponent)
		{
			Pawn->InputComponent->bBlockInput = bHold;
		}
		AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Pawn);
		UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
		if (!Movement)
		{
			return;
		}
		if (bHold)
		{
			if (Movement->MovementMode != MOVE_None)
			{
				SavedMode = Movement->MovementMode;
			}
			Movement->SetMovementMode(MOVE_None);
			Movement->StopActiveMovement();
		}
		else
		{
			Movement->SetMovementMode(SavedMode);
		}
	}
}

void FVornicVRPackageGameManager::HoldUser(AVornicController* Controller, bool bHold)
{
	if (Controller)
	{
		HoldStill(Controller, bHold, SavedMovementMode);
	}
}

AVornicController* FVornicVRPackageGameManager::FirstVornicController(UWorld* InWorld)
{
	AVornicController* Controller = InWorld ? Cast<AVornicController>(InWorld->GetFirstPlayerController()) : nullptr;
	return IsValid(Controller) && !Controller->IsActorBeingDestroyed() ? Controller : nullptr;
}

void FVornicVRPackageGameManager::SaveScene(bool bMakeExecutable, int64 RequestId, UWorld* InWorld, const FString& Path)
{
	World = InWorld;
	AVornicController* Controller = FirstVornicController(InWorld);
	if (!Controller)
	{
		return;
	}
	if (bSaving)
	{
		if (UVornicGlobalRpcCaller* Rpc = Controller->GetGlobalRpcCaller())
		{
			Rpc->Server_AfterSaveExcution(Controller, false, RequestId);
		}
		return;
	}
	FString& FolderName = DefaultSaveFolderName();
	if (FolderName.IsEmpty())
	{
		FolderName = FDateTime::Now().ToString(TEXT("%Y.%m.%d-%H.%M.%S"));
	}
	++SaveCounter;
	FVRPackageSaveData Data;
	Data.Folder = FVornicVRPackageManager::GetVRPackagesSaveDir() / FolderName;
	Data.Name = FString::FromInt(SaveCounter);
	if (!Path.IsEmpty())
	{
		Data.Folder = FPaths::GetPath(Path);
		Data.Name = FPaths::GetBaseFilename(Path);
	}
	HoldUser(Controller, true);
	Data.World = World.Get();
	Data.bCapturePreview = true;
	Data.PreviewTransform = Controller->GetCharacterPreviewTransform();
	Data.bMakeExe = bMakeExecutable;
	Data.OnSaved.BindLambda([this, RequestId](bool bSuccess, const FString& PackagePath) { OnSavingFinished(bSuccess, PackagePath, RequestId); });
	SaveVRPackage(Data);
}

void FVornicVRPackageGameManager::OnSavingFinished(bool bSuccess, const FString& Path, int64 RequestId)
{
	UWorld* SavedWorld = World.Get();
	AVornicViewerGameState* GameState = SavedWorld ? SavedWorld->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState && GameState->GetVornicData())
	{
		GameState->GetVornicData()->FinishSavingGadgets();
	}
	AVornicController* Controller = FirstVornicController(SavedWorld);
	if (!Controller)
	{
		OnPackageSaved.Broadcast(bSuccess, Path);
		return;
	}
	HoldUser(Controller, false);
	OnPackageSaved.Broadcast(bSuccess, Path);
	if (UVornicGlobalRpcCaller* Rpc = Controller->GetGlobalRpcCaller())
	{
		Rpc->Server_AfterSaveExcution(Controller, bSuccess, RequestId);
	}
}

bool FVornicVRPackageGameManager::CanAskSaveLocation()
{
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	return !(Stereo.IsValid() && Stereo->IsStereoEnabled());
}

bool FVornicVRPackageGameManager::AskSaveLocation(FString& OutPath, bool& bOutMakeExecutable)
{
	const FString Types = FVornicHardwareManager::IsWindows() ? TEXT("VR Packages|*.vrpackage|exe|*.exe") : TEXT("VR Packages|*.vrpackage");
	TArray<FString> Files;
	int32 FilterIndex = 0;
	if (!UVornicUtils::OpenFileDialog(true, TEXT("SelectDestination"), TEXT("|:/"), FString(), Types, 0, Files, FilterIndex) || Files.IsEmpty() ||
		Files[0].IsEmpty())
	{
		return false;
	}
	// The dialog answers relative to the program's folder; the save works with the full path.
	const FString Chosen = FPaths::ConvertRelativePathToFull(FPlatformProcess::BaseDir(), Files[0]);
	bOutMakeExecutable = FPaths::GetExtension(Chosen).ToLower() == TEXT("exe");
	OutPath = FPaths::ChangeExtension(Chosen, TEXT("vrpackage"));
	return true;
}
