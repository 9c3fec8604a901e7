/*
 * Writes the running scene into a package archive and runs the user's save command around that.
 * SaveScene picks folder and name, holds the user still and calls SaveVRPackage, which takes
 * preview, bounds and document from the world on the game thread. Pack then builds the archive on
 * a worker thread, and a last game thread task clears the saving flags and calls OnSaved. One
 * shared FSaveVRPackInfo record passes through these steps, touched by one thread at a time, so it
 * has no lock. For a user's save, OnSaved leads to OnSavingFinished, which releases the user and
 * reports under the request's id.
 */
#include "Managers/VornicVRPackageGameManager.h"

#include "Characters/VornicLocalPlayer.h"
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

DEFINE_LOG_CATEGORY_STATIC(LogVornicPackageSave, Log, All);

FVornicVRPackageGameManager& FVornicVRPackageGameManager::Get()
{
	// Built on the first call and kept until the program ends; the language makes this
	// initialisation happen once even when threads race for it.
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
		// Called once on the game thread, after the saving flags are cleared.
		FVornicOnVRPackageSaved OnSaved;
		FBox SceneBounds = FBox(ForceInit);
		FString SceneGuid;
		FString TempFolder;
		FString PackagePath;
		bool bHasPreview = false;
		TArray<FColor> PreviewPixels;
		FIntRect PreviewRect;
		bool bMakeExe = false;
		// Kept apart from bWritten: the package itself can be good although the executable made
		// from it failed.
		bool bExecutableFailed = false;
		bool bWritten = false;
		// The document writer, kept until its note recordings are written.
		TSharedPtr<VornicProtobufWriter> Writer;
	};

	FString NewGuidText()
	{
		return FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	}

	// A folder that did not exist before, made now in this user's temporary package folder; empty
	// (one log line) when none could be made.
	FString NewWorkingFolder()
	{
		IFileManager& Files = IFileManager::Get();
		const FString Parent = FVornicVRPackageManager::Get().GetTempPackagesDir();
		Files.MakeDirectory(*Parent, true);
		// Each attempt uses a fresh GUID. The existence checks come before MakeDirectory because
		// creating a folder that is already there can count as success, and the caller later
		// deletes this folder with all its contents.
		for (int32 Attempt = 0; Attempt < 4; ++Attempt)
		{
			const FString Folder = Parent / (TEXT("Save-") + FGuid::NewGuid().ToString(EGuidFormats::Digits));
			if (!Files.DirectoryExists(*Folder) && !Files.FileExists(*Folder) && Files.MakeDirectory(*Folder, false))
			{
				return Folder;
			}
		}
		UE_LOG(LogVornicPackageSave, Warning, TEXT("No working folder could be made for a package save"));
		return FString();
	}

	// The package's files in its folder, then the archive (description first). Worker thread.
	void Pack(const FString& Name, FSaveVRPackInfo& Info, const FString& OpenSceneFolder)
	{
		// A name that parses as a GUID becomes the package's own id and leaves the title empty,
		// which is how a share-back save keeps its id. Any other name is a title: "3" gives a
		// package titled "3" under a new GUID.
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
		// Must run before the description is serialised, because AddThumbnail adds the image id
		// and resource to Package. Its result is ignored: a package without a thumbnail is still a
		// good save.
		if (Info.bHasPreview)
		{
			FVornicVRPackageGameManager::AddThumbnail(Package, Info.PreviewPixels, Info.PreviewRect.Width(), Info.PreviewRect.Height(), Info.TempFolder);
		}

		// The record names the scene resource, whose entry carries the scene's bounds in metres.
		FVRPackageMetaData MetaData;
		FVRPackageResourcesData Scene;
		Scene.Id = Info.SceneGuid;
		MetaData.Guid = Info.SceneGuid;
		MetaData.Resources.Add(TEXT("vrsim"), Scene);
		// Unreal lengths are centimetres, so a corner at 250 is stored as about 2.5. An invalid
		// box, from a scene without bounds, is passed on unscaled.
		const double ToMetres = double(0.01f);
		MetaData.BoundingBox = Info.SceneBounds.IsValid ? FBox(Info.SceneBounds.Min * ToMetres, Info.SceneBounds.Max * ToMetres) : Info.SceneBounds;
		// A package without its description does not open again: that is a failed save.
		FString Json;
		// The file is written only when serialising succeeded. "/" binds tighter than "+", so the
		// extension is added to the finished path: folder, then package GUID, then ".json".
		Info.bWritten = FVornicVRPackageManager::SerializeVRPackageJson(PackageGuid, Package, MetaData, &Json)
			&& FFileHelper::SaveStringToFile(Json, *(Info.TempFolder / PackageGuid + TEXT(".json")), FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM);
		// The language file lies beside the scene that was open when the save began. It is
		// optional, and a failed copy does not fail the save.
		const FString Languages = OpenSceneFolder.IsEmpty() ? FString() : OpenSceneFolder / TEXT("languages.lang");
		if (!Languages.IsEmpty() && Files.FileExists(*Languages))
		{
			Files.Copy(*(Info.TempFolder / TEXT("languages.lang")), *Languages, true);
		}

		// Skipped when the description failed, so no archive is made without one. The working
		// folder goes in either case, and only after the archive has been built from it.
		Info.bWritten = Info.bWritten && FVornicZipInside::CreateZipFromFolder(Info.TempFolder, Info.PackagePath, TEXT("json"));
		Files.DeleteDirectory(*Info.TempFolder, false, true);
		// The executable is made from the finished archive. On success PackagePath names the
		// executable; on failure it still names the archive and bWritten stays true, so the save
		// counts as successful and the user gets a separate message.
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

bool FVornicVRPackageGameManager::AddThumbnail(FPackageData& Package, const TArray<FColor>& Pixels, int32 Width, int32 Height, const FString& Folder)
{
	// Multiplied in 64 bits so that large sizes cannot overflow before the comparison with the
	// pixel count.
	const int64 NumPixels = int64(Width) * int64(Height);
	// GetModulePtr only finds a module that is already loaded and gives null otherwise. This can
	// run on a worker thread, so SaveVRPackage loads the module beforehand on the game thread.
	IImageWrapperModule* Images = FModuleManager::GetModulePtr<IImageWrapperModule>(TEXT("ImageWrapper"));
	const TSharedPtr<IImageWrapper> Png = Images ? Images->CreateImageWrapper(EImageFormat::PNG) : nullptr;
	// The size checks stand before SetRaw, which reads Width times Height pixels from the array; a
	// shorter array would be read past its end.
	if (Width <= 0 || Height <= 0 || Pixels.Num() < NumPixels || !Png
		|| !Png->SetRaw(Pixels.GetData(), NumPixels * int64(sizeof(FColor)), Width, Height, ERGBFormat::BGRA, 8))
	{
		return false;
	}
	const TArray64<uint8> Encoded = Png->GetCompressed();
	const FString ImageGuid = NewGuidText();
	const FString File = Folder / ImageGuid + TEXT(".png");
	// Comparing the size on disk with the encoded size also catches a file that was cut short, for
	// example by a full disk.
	if (Encoded.IsEmpty() || !FFileHelper::SaveArrayToFile(TArray<uint8>(Encoded.GetData(), int32(Encoded.Num())), *File)
		|| IFileManager::Get().FileSize(*File) != Encoded.Num())
	{
		UE_LOG(LogVornicPackageSave, Warning, TEXT("The thumbnail of a package could not be written; the package has none"));
		return false;
	}
	// Package changes only after the image is completely on disk, so the description never names a
	// thumbnail that failed to be written.
	Package.ImageId = ImageGuid;
	Package.Resources.Add({ImageGuid, FString::Printf(TEXT("Shared Packages/%s/%s.%s"), *Package.Guid, *ImageGuid, TEXT("png")), TEXT("png"), TEXT("0.1")});
	return true;
}

// Starts a save and returns before it is finished; the result arrives through Data.OnSaved. It
// does not test bSaving itself, so a caller must do so first, as SaveScene and NewShareBackVersion
// do. Call it on the game thread, since it reads the world.
void FVornicVRPackageGameManager::SaveVRPackage(const FVRPackageSaveData& Data)
{
	bSaving = true;
	// The package manager's saving flag (the controller's Escape and quit read it) follows the save.
	FVornicVRPackageManager::Get().bSavingPackage = true;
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
	// No controller, no scene manager, a standalone headset or a failed capture all end here: the
	// save goes on without a thumbnail.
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
	// The working folder is the save's own: it is packed whole and then deleted, so a folder that
	// was there before (a user's "<Name>_Temp") must never be it. The document writer writes only
	// inside the viewer's folders, which this user's temporary package folder is.
	Info->TempFolder = NewWorkingFolder();
	// Without a working folder there is no writer. Complete then finds nothing written, and the
	// save ends as a failure through the usual callback.
	if (!Info->TempFolder.IsEmpty())
	{
		Info->Writer = MakeShared<VornicProtobufWriter>(Info->TempFolder / Info->SceneGuid + TEXT(".vrsim"), SaveWorld, GameState);
	}

	// Copies, because Data belongs to the caller and may be gone when the worker runs. The open
	// scene's folder is also read now, so opening another scene during the save does not change
	// it.
	const FString Name = Data.Name;
	const FString OpenSceneFolder = FPaths::GetPath(FVornicVRPackageManager::Get().GetSceneUrl());
	// Modules are loaded on the game thread only.
	if (Info->bHasPreview)
	{
		FModuleManager::LoadModuleChecked<IImageWrapperModule>(TEXT("ImageWrapper"));
	}
	auto Complete = [this, Info, Name, OpenSceneFolder](bool bInsideWriterNotice) {
		Info->bWritten = Info->Writer && Info->Writer->WasWritten();
		// The writer and its document go as soon as it is done, not with the package: inside its own
		// completion notice only at the game thread's next turn.
		TSharedPtr<VornicProtobufWriter> Writer = MoveTemp(Info->Writer);
		// The record owns the writer, the writer's completion delegate can own this lambda, and
		// the lambda owns the record. Emptying the field breaks that ring; otherwise none of the
		// three would be freed.
		Info->Writer.Reset();
		if (bInsideWriterNotice)
		{
			// The empty task exists for its capture, which keeps the writer alive until the
			// current notice has returned. Destroying the writer earlier would destroy the
			// delegate that is still running.
			AsyncTask(ENamedThreads::GameThread, [Writer]() {});
		}
		Async(EAsyncExecution::TaskGraph, [this, Info, Name, OpenSceneFolder]() {
			if (Info->bWritten)
			{
				Pack(Name, *Info, OpenSceneFolder);
			}
			else if (!Info->TempFolder.IsEmpty())
			{
				// Pack deletes the working folder itself, so this is needed only when Pack is not
				// run.
				IFileManager::Get().DeleteDirectory(*Info->TempFolder, false, true);
			}
			AsyncTask(ENamedThreads::GameThread, [this, Info]() {
				// Both flags are cleared before OnSaved runs, so a listener may start the next
				// save from its callback.
				bSaving = false;
				FVornicVRPackageManager::Get().bSavingPackage = false;
				// A share-back's package is a temporary file that is deleted later, so it must not
				// become the last saved one. OnVRVersionFinished clears this flag inside OnSaved,
				// so the test has to come before that call.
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
							UI->ShowMessage(TEXT("Save"), TEXT("SaveExeFailed"), FMessageCallbacks(), false, TEXT("Confirm"), TEXT("Cancel"));
						}
					}
				}
			});
		});
	};
	// With recordings outstanding, packing waits for the writer's notice; otherwise the document
	// is complete already and packing starts at once.
	if (Info->Writer && Info->Writer->bWaitingForRecordings && !Info->Writer->bRecordingsFinished)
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
		if (Pawn && bHold)
		{
			Pawn->DisableInput(Controller);
		}
		else if (Pawn)
		{
			Pawn->EnableInput(Controller);
		}
		AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Pawn);
		UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
		if (!Movement)
		{
			return;
		}
		if (bHold)
		{
			// Holding a user who is already held must not store MOVE_None, or the release would
			// put that mode back and leave the user unable to move.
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
	// A null controller is accepted, so the callbacks can release the user without checking
	// whether the controller still exists.
	if (Controller)
	{
		HoldStill(Controller, bHold, SavedMovementMode);
	}
}

AVornicController* FVornicVRPackageGameManager::FirstVornicController(UWorld* InWorld)
{
	AVornicController* Controller = Cast<AVornicController>(VornicLocalPlayer::GetController(InWorld));
	// A controller on its way out counts as none. A save spans many frames, so each callback asks
	// again instead of keeping the pointer.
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
	// A refused request is still answered, with its own id, so the requester does not wait for a
	// result.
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
	// Counts saves with a chosen path too. If the first and third saves use the default folder and
	// the second does not, the folder holds "1.vrpackage" and "3.vrpackage".
	++SaveCounter;
	FVRPackageSaveData Data;
	Data.Folder = FVornicVRPackageManager::GetVRPackagesSaveDir() / FolderName;
	Data.Name = FString::FromInt(SaveCounter);
	// "D:/Work/Room.vrpackage" gives the folder "D:/Work" and the name "Room"; SaveVRPackage adds
	// the extension again.
	if (!Path.IsEmpty())
	{
		Data.Folder = FPaths::GetPath(Path);
		Data.Name = FPaths::GetBaseFilename(Path);
	}
	// The hold outlasts this method: OnSavingFinished ends it, whether the save succeeded or
	// failed.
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
	// The world or its controller can vanish during the save. Listeners still hear the result, but
	// there is nobody to release and no caller to report through.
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

// False while a headset is showing the scene, where a desktop file dialog is of no use. A
// connected headset with stereo switched off still allows the dialog.
bool FVornicVRPackageGameManager::CanAskSaveLocation()
{
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	return !(Stereo.IsValid() && Stereo->IsStereoEnabled());
}

// Returns false when the dialog is cancelled or gives no file, and then leaves both outputs as
// they were.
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
	// Choosing "D:/Room.exe" sets the flag and returns "D:/Room.vrpackage", because the save
	// always writes the archive first and makes the executable from it.
	bOutMakeExecutable = FPaths::GetExtension(Chosen).ToLower() == TEXT("exe");
	OutPath = FPaths::ChangeExtension(Chosen, TEXT("vrpackage"));
	return true;
}
