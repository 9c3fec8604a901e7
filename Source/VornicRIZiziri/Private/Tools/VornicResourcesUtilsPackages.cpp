// Packages of the resource utilities: saving the running scene as a package and adding enterprise
// packages to the library. Key texts go to the package manager only; they are never logged or answered.
#include "Tools/VornicResourcesUtils.h"

#include "Async/Async.h"
#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "LuaHelpers/VornicLuaExecutionManager.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Package/VRPackageTypes.h"
#include "System/VornicGameInstance.h"

// Saves the running scene as a package and brings enterprise packages into the content library,
// answering the script context that asked through the Lua execution manager. A save is handed to
// the package game manager, whose callback leads to the server-side answer. An enterprise package
// is either requested from a net address or looked up by its local path; both ways meet in one
// decryption step that needs a path and a key. Decryption runs on a task thread, while the
// library, the temporary file's removal and the answer are handled back on the game thread. The
// context ID is carried unchanged through every step, since it ties the answer to its call.
DEFINE_LOG_CATEGORY_STATIC(LogVornicResourcePackages, Log, All);

namespace
{
	template <typename T, typename... ArgTypes>
	FVornicDynamicDataPtr MakeValue(ArgTypes&&... Args)
	{
		return MakeShared<T, ESPMode::ThreadSafe>(Forward<ArgTypes>(Args)...);
	}
}

// Refusals answer the context at once; an accepted save answers through the OnSaved callback.
void AVornicResourcesUtils::SaveVRPackage(const FString& FileName, int64 InContextID)
{
	// Saving happens only on a single, unconnected viewer.
	if (GetNetMode() != NM_Standalone || UVornicCollabSceneSession::IsRelaySession(this))
	{
		// A user's machine answers through its own relay: a server call on this server-owned actor
		// would never leave it.
		if (!HasAuthority())
		{
			AnswerContext(false, {}, false, InContextID);
			return;
		}
		Server_OnSavePackageFinished(false, FString(), InContextID);
		return;
	}
	// The package takes the base name (folders and the last extension dropped) in the resources
	// folder; the thumbnail is seen from the local user's character.
	FVRPackageSaveData Save;
	Save.World = GetWorld();
	Save.Folder = GetResourcesDirectory();
	// For example, "shots/room.v2.vrp" gives "room.v2": only the last extension goes, and a path
	// ending in a slash gives an empty name, refused below.
	Save.Name = FPaths::GetBaseFilename(FileName);
	Save.bCapturePreview = true;
	AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(Save.World));
	// Without a usable controller the save still goes ahead, with PreviewTransform left at its
	// default.
	if (IsValid(Local) && !Local->IsActorBeingDestroyed())
	{
		Save.PreviewTransform = Local->GetCharacterPreviewTransform();
	}
	// Bound weakly, so a save that finishes after this actor is gone calls nothing.
	Save.OnSaved.BindWeakLambda(this, [this, InContextID](bool bSuccess, const FString& File) { OnSavePackageFinished(bSuccess, File, InContextID); });
	// Without an open package there is no resources folder to save into.
	if (Save.Name.IsEmpty() || Save.Folder.IsEmpty())
	{
		UE_LOG(LogVornicResourcePackages, Warning, TEXT("Package not saved: no name given or no package open"));
		OnSavePackageFinished(false, FString(), InContextID);
		return;
	}
	FVornicVRPackageGameManager::Get().SaveVRPackage(Save);
}

void AVornicResourcesUtils::OnSavePackageFinished(bool bSuccess, const FString& File, int64 InContextID)
{
	Server_OnSavePackageFinished(bSuccess, File, InContextID);
}

void AVornicResourcesUtils::Server_OnSavePackageFinished_Implementation(bool bSuccess, const FString& File, int64 InContextID)
{
	if (EnsureLuaExecutionManager())
	{
		// The values are positional: the file name comes before the success flag here, the reverse
		// of the enterprise answer below. The name is emptied on failure.
		CachedLuaExecutionManager->ServerFinishedExecutionContext(bSuccess,
			{MakeValue<FExecutionData>(), MakeValue<FStringData>(bSuccess ? FPaths::GetCleanFilename(File) : FString()), MakeValue<FBooleanData>(bSuccess)},
			InContextID);
	}
}

void AVornicResourcesUtils::AddEnterpriseVRPackageToViewer(const FString& InPathOrUrl, int64 InContextID)
{
	if (!FVornicVRPackageManager::IsEnterpriseVRPackage(InPathOrUrl))
	{
		AddEnterpriseVRPackageToViewerExec(TEXT("Not an enterprise package"), false, InContextID);
		return;
	}
	if (FOnlineSubsystemVornicUtils::IsNetUrl(InPathOrUrl, nullptr))
	{
		// The request can outlast this actor, so the callback holds it weakly and drops the update
		// once it has gone.
		TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
		FVornicVRPackageManager::Get().RequestEnterprisePackageFromUrl(InPathOrUrl,
			FOnVRPackageRequestUpdate::CreateLambda([WeakThis, InContextID](TSharedPtr<FVRPackageCache> Cache, int32 Progress) {
				if (AVornicResourcesUtils* Self = WeakThis.Get())
				{
					Self->OnEnterpriseVRPackageRequestUpdate(Cache, Progress, InContextID);
				}
			}),
			// A script named the address.
			EHttpConnectionPool::Composed);
		return;
	}
	// A local package is opened only with a key the package manager already has for that path; the
	// script supplies none.
	const TOptional<FVRPackageEnterpriseKey> Key = FVornicVRPackageManager::Get().GetEnterprisePackageKey(InPathOrUrl);
	if (!Key.IsSet())
	{
		AddEnterpriseVRPackageToViewerExec(TEXT("Enterprise key not found"), false, InContextID);
		return;
	}
	DecryptEnterprisePackage(InPathOrUrl, Key->Secret, InContextID);
}

void AVornicResourcesUtils::OnEnterpriseVRPackageRequestUpdate(TSharedPtr<FVRPackageCache> Cache, int32 Progress, int64 InContextID)
{
	// Only a progress of -1 is treated as the end of the request. An update of 40, say, returns
	// here, so the context is not answered early.
	if (Progress != -1)
	{
		return;
	}
	if (!Cache.IsValid() || !Cache->MetaData.IsValid())
	{
		AddEnterpriseVRPackageToViewerExec(TEXT("Download failed"), false, InContextID);
		return;
	}
	// Type 1 is what permits the static_cast below, which has no runtime check of its own. Any
	// other type needs no decryption here and is answered as a success with an empty message.
	if (Cache->MetaData->GetType() != 1)
	{
		AddEnterpriseVRPackageToViewerExec(FString(), true, InContextID);
		return;
	}
	const FEnterpriseVRPackageMetaData& Enterprise = static_cast<const FEnterpriseVRPackageMetaData&>(*Cache->MetaData);
	DecryptEnterprisePackage(Enterprise.LocalPath, Enterprise.Key, InContextID);
}

// Call this on the game thread: it reads the world before the task starts. The path and key are
// captured by value, because the caller's references may end before the task runs.
void AVornicResourcesUtils::DecryptEnterprisePackage(const FString& PackagePath, const FString& Key, int64 InContextID)
{
	TWeakObjectPtr<AVornicResourcesUtils> WeakThis(this);
	const UWorld* World = GetWorld();
	// The game instance is held apart from this actor, so that the library can still be reached if
	// the actor is destroyed during decryption.
	TWeakObjectPtr<UVornicGameInstance> WeakGame(World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr);
	Async(EAsyncExecution::TaskGraph, [WeakThis, WeakGame, PackagePath, Key, InContextID]() {
		FString OutPath;
		const bool bDeciphered = FVornicVRPackageManager::Get().DecryptEnterprisePackage(PackagePath, Key, OutPath);
		// Engine objects are touched only after this return to the game thread.
		AsyncTask(ENamedThreads::GameThread, [WeakThis, WeakGame, bDeciphered, OutPath, InContextID]() {
			if (bDeciphered)
			{
				// The package joins the library even when no one waits for the answer.
				if (UVornicGameInstance* Game = WeakGame.Get())
				{
					if (UVornicContentManager* Content = Game->GetContentManager())
					{
						Content->AddContentFromVRPackage_Internal(OutPath, FString(), false, nullptr, false);
					}
				}
				// The decrypted file is temporary: it is deleted after the library call returns,
				// and also when no library was reachable. Its entry is released last, once the
				// path is no longer used.
				IFileManager::Get().Delete(*OutPath, false, false, false);
				FVornicVRPackageManager::Get().ReleaseTempEntry(OutPath);
			}
			if (AVornicResourcesUtils* Self = WeakThis.Get())
			{
				Self->AddEnterpriseVRPackageToViewerExec(bDeciphered ? FString() : FString(TEXT("Decryption failed")), bDeciphered, InContextID);
			}
		});
	});
}

void AVornicResourcesUtils::AddEnterpriseVRPackageToViewerExec(const FString& Message, bool bSuccess, int64 InContextID)
{
	// A negative context ID means no script waits, as with the blends' -1, and a machine without
	// authority leaves the answer to the server.
	if (InContextID < 0 || !HasAuthority())
	{
		return;
	}
	if (EnsureLuaExecutionManager())
	{
		// The flag comes first and the message second; the message is empty on success and
		// otherwise gives the reason.
		CachedLuaExecutionManager->ServerFinishedExecutionContext(bSuccess, {MakeValue<FExecutionData>(), MakeValue<FBooleanData>(bSuccess), MakeValue<FStringData>(Message)}, InContextID);
	}
}
