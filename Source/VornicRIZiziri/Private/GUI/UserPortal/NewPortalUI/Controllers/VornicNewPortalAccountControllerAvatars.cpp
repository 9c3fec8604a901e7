// The account controller's avatar and hand models: the lists the web service offers per type, their
// pictures (thumbnails folder, then memory), the user's active choice in the user record, and custom
// models uploaded from a package file.
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"
#include "Misc/ConfinedPath.h"

#include "Data/VornicData.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Managers/Tasks/VornicAvatarShareTasks.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicFileDialog.h"
#include "System/VornicGameInstance.h"

namespace VornicNewPortalAccountAvatars
{
	bool IsType(const FString& Type, const TCHAR* Name)
	{
		return Type.Equals(Name, ESearchCase::IgnoreCase);
	}

	// The record's slot of a type; null for a type other than the three.
	TSharedPtr<FAvatarData>* RecordSlot(FUserInfo& Record, const FString& Type)
	{
		if (IsType(Type, TEXT("head")))
		{
			return &Record.HeadAvatar;
		}
		if (IsType(Type, TEXT("left_hand")))
		{
			return &Record.LeftHandAvatar;
		}
		if (IsType(Type, TEXT("right_hand")))
		{
			return &Record.RightHandAvatar;
		}
		return nullptr;
	}

	// An empty result stands for "no model chosen"; RebuildAvatarOptionsAndPush then selects the
	// Default row.
	FString ActiveId(const TSharedPtr<FAvatarData>& Slot)
	{
		return Slot.IsValid() ? Slot->Guid : FString();
	}
}

// A type other than head or left_hand ends up at the right-hand list, so code that writes through
// this reference has to check the type first.
TArray<TSharedPtr<FAvatarData>>& UVornicNewPortalAccountController::AvatarListForType(const FString& Type)
{
	using namespace VornicNewPortalAccountAvatars;
	return IsType(Type, TEXT("head")) ? HeadAvatars : IsType(Type, TEXT("left_hand")) ? LeftHandAvatars : RightHandAvatars;
}

void UVornicNewPortalAccountController::ApplyAvatarsToRoot()
{
	if (!GetRoot())
	{
		return;
	}
	// What is already in memory is shown at once. Each of the three fetches below then rebuilds
	// the page when its own answer arrives, in whatever order they come.
	RebuildAvatarOptionsAndPush();
	for (const TCHAR* Type : {TEXT("head"), TEXT("left_hand"), TEXT("right_hand")})
	{
		FetchAvatarsForType(Type);
	}
}

// Replaces the list of one type with what the service offers. The active model in the answer is
// not used, because the selection is read from the user record during the rebuild.
void UVornicNewPortalAccountController::FetchAvatarsForType(const FString& Type)
{
	TSharedPtr<FGetAvatarsCommand> Command = MakeShared<FGetAvatarsCommand>();
	Command->AvatarType = Type;
	TWeakObjectPtr<UVornicNewPortalAccountController> WeakThis(this);
	const FString TypeCopy = Type;
	// A failed fetch shows nothing and keeps the list.
	Command->OnSuccess.BindLambda([WeakThis, TypeCopy](const TArray<TSharedPtr<FAvatarData>>& Offered, TSharedPtr<FAvatarData> Active)
	{
		(void)Active;
		UVornicNewPortalAccountController* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		using namespace VornicNewPortalAccountAvatars;
		// Guards the assignment below: for an unknown type AvatarListForType would hand out the
		// right-hand list, which would then be overwritten.
		if (IsType(TypeCopy, TEXT("head")) || IsType(TypeCopy, TEXT("left_hand")) || IsType(TypeCopy, TEXT("right_hand")))
		{
			Self->AvatarListForType(TypeCopy) = Offered;
		}
		Self->RebuildAvatarOptionsAndPush();
	});
	FVornicRestManager::Get().GetUserAvatars(Command);
}

// Builds the rows of all three types anew from the lists and the user record, so it can be
// repeated after any change to either. Rows are not patched one by one.
void UVornicNewPortalAccountController::RebuildAvatarOptionsAndPush()
{
	using namespace VornicNewPortalAccountAvatars;
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	// These stay empty when nobody is signed in, which selects Default for all three types.
	FString Active[3];
	UVornicLoginManager* Login = GetLoginManager();
	if (const TSharedPtr<FUserInfo> Record = Login && Login->IsLoggedIn() ? Login->GetUserInfo() : nullptr)
	{
		Active[0] = ActiveId(Record->HeadAvatar);
		Active[1] = ActiveId(Record->LeftHandAvatar);
		Active[2] = ActiveId(Record->RightHandAvatar);
	}
	// Puts Default first, with an empty id, and skips models that are null or have no id. A list
	// of A, null and B with "b" active gives Default, A and B, with B selected since case is
	// ignored. If the active id is not in the list, no row is selected.
	auto Rows = [this](const TArray<TSharedPtr<FAvatarData>>& List, const FString& ActiveGuid)
	{
		TArray<FVornicNewPortalAvatarOption> Out;
		FVornicNewPortalAvatarOption Default;
		Default.Name = LocalizedMessage(TEXT("Default"));
		Default.bSelected = ActiveGuid.IsEmpty();
		Out.Add(Default);
		for (const TSharedPtr<FAvatarData>& Model : List)
		{
			if (!Model.IsValid() || Model->Guid.IsEmpty())
			{
				continue;
			}
			FVornicNewPortalAvatarOption Row;
			Row.Id = Model->Guid;
			Row.Name = Model->Name;
			// May be null on the first pass. The call can start a download, and its end triggers
			// another rebuild that fills the picture in.
			Row.Thumbnail = LoadAvatarThumbnail(Model);
			Row.bSelected = Model->Guid.Equals(ActiveGuid, ESearchCase::IgnoreCase);
			Out.Add(Row);
		}
		return Out;
	};
	AvatarOptions = Rows(HeadAvatars, Active[0]);
	LeftHandOptions = Rows(LeftHandAvatars, Active[1]);
	RightHandOptions = Rows(RightHandAvatars, Active[2]);
	Root->SetProfileAvatars(AvatarOptions, LeftHandOptions, RightHandOptions);
}

// Looks in memory first, then in the thumbnails folder, and asks for a download last. Null means
// there is no picture to show now, not that there will be none.
UTexture2D* UVornicNewPortalAccountController::LoadAvatarThumbnail(const TSharedPtr<FAvatarData>& Avatar)
{
	if (!Avatar.IsValid() || Avatar->Guid.IsEmpty() || Avatar->ThumbnailUrl.IsEmpty())
	{
		return nullptr;
	}
	const FString Key = Avatar->Guid.ToLower();
	if (UTexture2D* const* Cached = AvatarThumbnailCache.Find(Key))
	{
		return *Cached;
	}
	// Only a plain file name is looked up in the folder (no separators or parent steps from the address).
	const FString FileName = FPaths::GetCleanFilename(Avatar->ThumbnailUrl);
	if (!FConfinedPath::IsPlainName(FileName))
	{
		return nullptr;
	}
	const FString File = ThumbsDir() + FileName;
	if (IFileManager::Get().FileExists(*File))
	{
		UVornicData* Data = GetVornicData();
		UTexture2D* Texture = Data ? Data->LoadTextureFromFile(File, false, true, false) : nullptr;
		// A file that fails to load is not cached, so the next rebuild tries it again.
		if (Texture)
		{
			AvatarThumbnailCache.Add(Key, Texture);
		}
		return Texture;
	}
	const FString UrlKey = Avatar->ThumbnailUrl.ToLower();
	// Every rebuild comes through here for each listed model. Without this set, each pass would
	// request a missing picture again, and two models sharing an address would fetch it twice. An
	// address stays in the set, whether its download worked or not, until ResetSessionState.
	if (ThumbnailDownloads.Contains(UrlKey))
	{
		return nullptr;
	}
	ThumbnailDownloads.Add(UrlKey);
	if (FVornicImageTransfareManager* Images = FVornicImageTransfareManager::Get())
	{
		Images->RequestImageFromUrl(Avatar->ThumbnailUrl,
			FOnImageTransferComplete::CreateUObject(this, &UVornicNewPortalAccountController::HandleAvatarThumbDownloaded));
	}
	return nullptr;
}

void UVornicNewPortalAccountController::HandleAvatarThumbDownloaded(int32 ResultCode, const FString& LocalPath)
{
	(void)ResultCode;
	// Only a picture within the portal's limits for cloud pictures is kept in the thumbnails folder.
	if (LocalPath.IsEmpty() || !UVornicNewPortalLibraryController::IsAcceptablePicture(LocalPath))
	{
		return;
	}
	// LoadAvatarThumbnail searches by the file name taken from the web address, so the rebuild
	// below finds this copy when the downloaded file bears the same name.
	const FString FileName = FPaths::GetCleanFilename(LocalPath);
	if (FileName.IsEmpty())
	{
		return;
	}
	IFileManager::Get().MakeDirectory(*ThumbsDir(), true);
	IFileManager::Get().Copy(*(ThumbsDir() + FileName), *LocalPath, true);
	RebuildAvatarOptionsAndPush();
}

// Asks the service first and changes the user record when it agrees; until then the page keeps the
// old selection. An empty id is the Default row and switches the type's model off.
void UVornicNewPortalAccountController::HandleSetAvatar(const FString& Type, const FString& Id)
{
	UVornicLoginManager* Login = GetLoginManager();
	if (!Login || !Login->IsLoggedIn())
	{
		return;
	}
	TWeakObjectPtr<UVornicNewPortalAccountController> WeakThis(this);
	const FString TypeCopy = Type;
	auto Failed = [WeakThis](const FString& Error)
	{
		if (UVornicNewPortalAccountController* Self = WeakThis.Get())
		{
			Self->ShowError(Error);
		}
	};
	if (Id.IsEmpty())
	{
		TSharedPtr<FDeactivatetAvatarCommand> Command = MakeShared<FDeactivatetAvatarCommand>();
		Command->AvatarType = Type;
		Command->OnSuccess.BindLambda([WeakThis, TypeCopy]()
		{
			if (UVornicNewPortalAccountController* Self = WeakThis.Get())
			{
				Self->ApplyAvatarSelectionToUserInfo(TypeCopy, nullptr);
			}
		});
		Command->OnFailure.BindLambda(Failed);
		FVornicRestManager::Get().DeactivateAvatar(Command);
		return;
	}
	// The model as listed now; an id not listed is still activated and leaves the slot empty.
	TSharedPtr<FAvatarData> Found;
	// The model is looked up now and travels with the callback, so a list replaced in the meantime
	// does not change what is stored in the record.
	for (const TSharedPtr<FAvatarData>& Model : AvatarListForType(Type))
	{
		if (Model.IsValid() && Model->Guid.Equals(Id, ESearchCase::IgnoreCase))
		{
			Found = Model;
			break;
		}
	}
	TSharedPtr<FSetActiveAvatarCommand> Command = MakeShared<FSetActiveAvatarCommand>();
	// The request names the model but not its type. The type is kept in the callback, which needs
	// it to pick the slot in the record.
	Command->AvatarGuid = Id;
	Command->OnSuccess.BindLambda([WeakThis, TypeCopy, Found]()
	{
		if (UVornicNewPortalAccountController* Self = WeakThis.Get())
		{
			Self->ApplyAvatarSelectionToUserInfo(TypeCopy, Found);
		}
	});
	Command->OnFailure.BindLambda(Failed);
	FVornicRestManager::Get().SetActiveAvatar(Command);
}

// Stores the choice in the user record once the service has accepted it. A null Avatar empties the
// slot, which makes Default the selected row.
void UVornicNewPortalAccountController::ApplyAvatarSelectionToUserInfo(const FString& Type, const TSharedPtr<FAvatarData>& Avatar)
{
	UVornicLoginManager* Login = GetLoginManager();
	const TSharedPtr<FUserInfo> Record = Login && Login->IsLoggedIn() ? Login->GetUserInfo() : nullptr;
	if (!Record)
	{
		return;
	}
	// The slot points into the record itself, so the assignment changes the record that is passed
	// on below. An unknown type gives null and changes no slot.
	if (TSharedPtr<FAvatarData>* Slot = VornicNewPortalAccountAvatars::RecordSlot(*Record, Type))
	{
		*Slot = Avatar;
	}
	// The false keeps a photo out of this update; a photo still waiting goes with the next
	// HandleProfileSave.
	Login->UpdateUserInfo(Record, false);
	RebuildAvatarOptionsAndPush();
}

// Lets the user pick a package file and queues its upload as a model of the given type. A
// cancelled dialog or a package without readable metadata ends here, before anything is queued.
void UVornicNewPortalAccountController::HandleAddCustomAvatar(const FString& Type)
{
	UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (!GameInstance)
	{
		return;
	}
	TArray<FString> Files;
	int32 Filter = 0;
	if (!UVornicUtils::OpenFileDialog(false, TEXT("SelectFile"), TEXT("|:/"), FString(), TEXT("VR Packages|*.vrpackage"), 0, Files, Filter) || Files.Num() == 0)
	{
		return;
	}
	// The task reads the file later, by its full path.
	const FString Path = UVornicUtils::FullPathOfChosenFile(Files[0]);
	TSharedPtr<FVRPackageMetaData> Meta;
	if (!FVornicVRPackageManager::ExtractMetaDataFromPackage(Path, Meta) || !Meta.IsValid())
	{
		return;
	}
	UVornicAsyncTaskManager* Tasks = GameInstance->GetAsyncTaskManager();
	if (!Tasks)
	{
		return;
	}
	Tasks->QueueAsyncTask(new FVornicCreateAvatarTask(Meta, Path, GameInstance->GetUIManager(), Type));
	// Listed once the queue reaches this step, whether the upload worked or not.
	TWeakObjectPtr<UVornicNewPortalAccountController> WeakThis(this);
	const FString TypeCopy = Type;
	// Queued behind the upload rather than called directly, as a fetch made now could be answered
	// before the new model exists. The controller may be gone by then, so it is held weakly.
	Tasks->AddGenericToInQueue([WeakThis, TypeCopy]()
	{
		if (UVornicNewPortalAccountController* Self = WeakThis.Get())
		{
			Self->FetchAvatarsForType(TypeCopy);
		}
	});
}
