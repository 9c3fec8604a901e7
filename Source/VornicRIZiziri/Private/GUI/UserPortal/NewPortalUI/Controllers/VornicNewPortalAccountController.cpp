/*
 * Handles the signed-in user's profile: edits to the name and about text, choosing, removing and
 * showing the photo, and the save. Edits go into the FUserInfo record taken from the login
 * manager, and HandleProfileSave later sends that record. A chosen photo is first written to the
 * thumbnails folder and marked with bPhotoPending, so the next save carries it. A failed save
 * comes back through the delegate bound in OnInit, a good one through HandleProfileSaveFinished,
 * which the auth controller calls when the user record changes. Avatar settings also enter here
 * and are passed on to the avatar handlers.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"

#include "Data/VornicData.h"
#include "Engine/GameInstance.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalLibraryController.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalPictureLimits.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/FileManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Guid.h"
#include "Misc/Paths.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicLocalPackage.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalAccount, Log, All);

namespace VornicNewPortalAccountImpl
{
	// A photo id names a file only when it is a plain name and not the "no photo" stand-in.
	bool IsOwnPhotoId(const FString& Id)
	{
		// LoadUserPhoto joins the id to a folder path, so the id must pass here first. "a1b2"
		// would pass, while "Default_Avatar" is refused whatever its case.
		return !Id.IsEmpty() && !Id.ToLower().Equals(TEXT("default_avatar")) && VornicLocalPackage::IsPlainName(Id);
	}

	UTexture2D* LoadPhotoTexture(UVornicData* Data, const FString& Path)
	{
		return Data ? Data->LoadTextureFromFile(Path, false, true, false) : nullptr;
	}
}

// The path ends in a slash, so callers append a file name with a plain +.
FString UVornicNewPortalAccountController::ThumbsDir()
{
	return FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("Thumbs/");
}

void UVornicNewPortalAccountController::OnInit()
{
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		SaveFailedHandle = Login->OnUserInfoSaveFailed.AddUObject(this, &UVornicNewPortalAccountController::HandleProfileSaveFailed);
	}
}

// Undoes the binding of OnInit and drops the photo timer, which lives in the game instance's timer
// manager and not in this object.
void UVornicNewPortalAccountController::Shutdown()
{
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		Login->OnUserInfoSaveFailed.Remove(SaveFailedHandle);
	}
	SaveFailedHandle.Reset();
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		GameInstance->GetTimerManager().ClearTimer(PhotoUploadTimer);
	}
}

// True means the name belongs to this controller, even when nothing could be done, for example
// without a user record. It does not say that the action worked.
bool UVornicNewPortalAccountController::HandleSettingChanged(const FString& Name, const FString& Payload)
{
	const FName Event(*Name);
	if (Event == FName(TEXT("Profile.DisplayName")) || Event == FName(TEXT("User.AboutMe")))
	{
		UVornicLoginManager* Login = GetLoginManager();
		// The text waits in the record until HandleProfileSave sends it; no request goes out here.
		if (const TSharedPtr<FUserInfo> Record = Login ? Login->GetUserInfo() : nullptr)
		{
			(Event == FName(TEXT("Profile.DisplayName")) ? Record->Name : Record->About) = Payload;
		}
		return true;
	}
	if (Event == FName(TEXT("Profile.Photo.Upload")))
	{
		HandleProfilePhotoUpload();
		return true;
	}
	if (Event == FName(TEXT("Profile.Photo.Remove")))
	{
		HandleProfilePhotoRemove();
		return true;
	}
	// The avatar page's rows and custom tiles.
	const TCHAR* AvatarTypes[][2] = {{TEXT("Avatar"), TEXT("head")}, {TEXT("HandsLeft"), TEXT("left_hand")}, {TEXT("HandsRight"), TEXT("right_hand")}};
	// Each pair maps a setting name to an avatar type. "HandsLeft" activates the payload's id as
	// the left_hand model, and an empty payload goes back to the default. "HandsLeft.AddCustom"
	// ignores the payload and opens the file choice for the same type.
	for (const auto& Section : AvatarTypes)
	{
		if (Name.Equals(Section[0], ESearchCase::IgnoreCase))
		{
			HandleSetAvatar(Section[1], Payload);
			return true;
		}
		if (Name.Equals(FString(Section[0]) + TEXT(".AddCustom"), ESearchCase::IgnoreCase))
		{
			HandleAddCustomAvatar(Section[1]);
			return true;
		}
	}
	if (Event == FName(TEXT("User.Save")) || Event == FName(TEXT("Profile.Save")))
	{
		HandleProfileSave();
		return true;
	}
	return false;
}

void UVornicNewPortalAccountController::HandleProfilePhotoUpload()
{
	UVornicLoginManager* Login = GetLoginManager();
	const TSharedPtr<FUserInfo> Record = Login ? Login->GetUserInfo() : nullptr;
	if (!Login || !Login->IsLoggedIn() || !Record || !GetVornicData() || !Owner)
	{
		return;
	}
	TWeakObjectPtr<UVornicNewPortalAccountController> WeakThis(this);
	// The controller is held weakly, as it may be gone when the picker answers. The record is held
	// strongly, so the photo goes to the record that was current when the picker opened.
	Owner->PickImageFile([WeakThis, Record](const FString& Path)
	{
		if (UVornicNewPortalAccountController* Self = WeakThis.Get())
		{
			Self->HandleProfilePhotoChosen(Path, Record);
		}
	});
}

void UVornicNewPortalAccountController::HandleProfilePhotoChosen(const FString& Path, TSharedPtr<FUserInfo> Record)
{
	using namespace VornicNewPortalAccountImpl;
	UVornicData* Data = GetVornicData();
	if (!Data || !Record)
	{
		return;
	}
	// FileSize gives -1 for a file that does not exist. That slips under the upper limit, and the
	// Bytes > 0 test below turns it, like an empty file, into the decode error.
	const int64 Bytes = IFileManager::Get().FileSize(*Path);
	if (Bytes > FVornicPortalPictureLimits::MaxPickedBytes())
	{
		if (UVornicNewPortalDesktopRoot* Root = GetRoot())
		{
			Root->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(TEXT("ImageSizeError")), LocalizedMessage(TEXT("OK")),
				EVornicNewPortalConfirmTone::Danger, nullptr, NAME_None);
		}
		return;
	}
	// Decoded before anything is written: a file that is no picture, or one too large to take,
	// keeps the current photo.
	UTexture2D* Source = Bytes > 0 ? LoadPhotoTexture(Data, Path) : nullptr;
	const int32 MaxSide = FVornicPortalPictureLimits::MaxSide();
	if (!Source || Source->GetSizeX() > MaxSide || Source->GetSizeY() > MaxSide)
	{
		UE_LOG(LogVornicPortalAccount, Warning, TEXT("The chosen photo could not be used"));
		ShowError(TEXT("ImageDecodeError"));
		return;
	}
	const FString Dir = ThumbsDir();
	if (!IFileManager::Get().DirectoryExists(*Dir))
	{
		IFileManager::Get().MakeDirectory(*Dir, false);
	}
	// A new id for each choice gives a new file name, so an earlier photo is not overwritten.
	// LoadUserPhoto finds the file again by this id plus ".jpg".
	const FString Id = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens).ToLower();
	Record->ThumbGuid = Id;
	const FString PhotoPath = Dir + Id + TEXT(".jpg");
	UVornicData::SaveTextureWithSize(Path, FVector2D(96.0, 126.0), Dir + TEXT("Thumbnail_") + Id + TEXT(".jpg"));
	// A picture within 1280 by 720 is written from the texture already decoded, a larger one from
	// the source file at that size. 1280x720 takes the first way; 1281x720 and 720x1280 take the
	// second.
	if (Source->GetSizeX() <= 1280 && Source->GetSizeY() <= 720)
	{
		UVornicData::SaveTextureToFile(Source, PhotoPath);
	}
	else
	{
		UVornicData::SaveTextureWithSize(Path, FVector2D(1280.0, 720.0), PhotoPath);
	}
	bPhotoPending = true;
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->SetUserPhoto(LoadPhotoTexture(Data, PhotoPath));
	}
}

// Local state changes after the service has confirmed the removal, so a failed call leaves the
// record and the shown photo as they were.
void UVornicNewPortalAccountController::HandleProfilePhotoRemove()
{
	TSharedPtr<FRemoveUserImageCommand> Command = MakeShared<FRemoveUserImageCommand>();
	TWeakObjectPtr<UVornicNewPortalAccountController> WeakThis(this);
	Command->OnSuccess.BindLambda([WeakThis]()
	{
		UVornicNewPortalAccountController* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		UVornicLoginManager* Login = Self->GetLoginManager();
		if (const TSharedPtr<FUserInfo> Record = Login && Login->IsLoggedIn() ? Login->GetUserInfo() : nullptr)
		{
			// LoadUserPhoto reads both the local id and the web address. With either one left, the
			// next session refresh could bring the photo back.
			Record->ThumbGuid.Reset();
			Record->Thumbnail.Reset();
			Login->UpdateUserInfo(Record, false);
		}
		Self->bPhotoPending = false;
		if (UVornicNewPortalDesktopRoot* Root = Self->GetRoot())
		{
			Root->SetUserPhoto(nullptr);
		}
	});
	Command->OnFailure.BindLambda([WeakThis](const FString& Error)
	{
		if (UVornicNewPortalAccountController* Self = WeakThis.Get())
		{
			Self->ShowError(Error);
		}
	});
	FVornicRestManager::Get().RemoveUserImage(Command);
}

void UVornicNewPortalAccountController::HandleProfileSave()
{
	UVornicLoginManager* Login = GetLoginManager();
	const TSharedPtr<FUserInfo> Record = Login ? Login->GetUserInfo() : nullptr;
	if (!Login || !Login->IsLoggedIn() || !Record)
	{
		return;
	}
	// Copied because the flag is cleared before it is needed again below. bSaveInFlight is set
	// ahead of the call, so an answer given during UpdateUserInfo still counts as the answer to
	// this save.
	const bool bWithPhoto = bPhotoPending;
	bSaveInFlight = true;
	Login->UpdateUserInfo(Record, bWithPhoto);
	bPhotoPending = false;
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!bWithPhoto || !Root)
	{
		return;
	}
	bPhotoUploadShown = true;
	Root->ShowLoading(VornicNewPortalLoc(TEXT("UploadingPhoto"), TEXT("Uploading photo...")), false);
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		TWeakObjectPtr<UVornicNewPortalAccountController> WeakThis(this);
		// Takes the loading screen down after 30 seconds without an answer. bSaveInFlight stays
		// set, so a late success still shows its toast.
		GameInstance->GetTimerManager().SetTimer(PhotoUploadTimer, [WeakThis]()
		{
			UVornicNewPortalAccountController* Self = WeakThis.Get();
			if (Self && Self->bPhotoUploadShown)
			{
				Self->HidePhotoUpload();
			}
		}, 30.f, false);
	}
}

void UVornicNewPortalAccountController::HidePhotoUpload()
{
	// Other work, such as signing in, uses the same loading screen. The flag keeps this controller
	// from hiding one it did not put up.
	if (!bPhotoUploadShown)
	{
		return;
	}
	bPhotoUploadShown = false;
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		GameInstance->GetTimerManager().ClearTimer(PhotoUploadTimer);
	}
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->HideLoading();
	}
}

void UVornicNewPortalAccountController::HandleProfileSaveFinished(bool bSuccess)
{
	HidePhotoUpload();
	// The user record also changes for other reasons than a save. Without this flag such a change
	// would announce a saved profile.
	if (!bSaveInFlight)
	{
		return;
	}
	bSaveInFlight = false;
	if (UVornicNewPortalDesktopRoot* Root = bSuccess ? GetRoot() : nullptr)
	{
		Root->ShowToast(LocalizedMessage(VornicNewPortalLoc(TEXT("ProfileSaved"), TEXT("Profile saved"))));
	}
}

void UVornicNewPortalAccountController::HandleProfileSaveFailed()
{
	// The login manager has shown its own message already.
	HidePhotoUpload();
	bSaveInFlight = false;
}

// Returns what can be shown at once: the file of the local id, or else a file already stored under
// the address's file name. Failing both, it returns null and may start a download, whose picture
// reaches the root later through HandleUserPhotoDownloaded.
UTexture2D* UVornicNewPortalAccountController::LoadUserPhoto(TSharedPtr<FUserInfo> Record)
{
	using namespace VornicNewPortalAccountImpl;
	UVornicData* Data = GetVornicData();
	if (!Record || !Data)
	{
		return nullptr;
	}
	const FString Dir = ThumbsDir();
	if (IsOwnPhotoId(Record->ThumbGuid) && IFileManager::Get().FileExists(*(Dir + Record->ThumbGuid + TEXT(".jpg"))))
	{
		return LoadPhotoTexture(Data, Dir + Record->ThumbGuid + TEXT(".jpg"));
	}
	const FString& Url = Record->Thumbnail;
	if (Url.IsEmpty())
	{
		return nullptr;
	}
	// Only a web address with a plain file name is fetched or looked up.
	const FString FileName = FPaths::GetCleanFilename(Url);
	const bool bWeb = Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase);
	// The base name is compared without its extension, so "Default_Avatar.png" is refused as well.
	if (!bWeb || FPaths::GetBaseFilename(FileName).ToLower() == TEXT("default_avatar") || !VornicLocalPackage::IsPlainName(FPaths::GetBaseFilename(FileName)))
	{
		return nullptr;
	}
	if (IFileManager::Get().FileExists(*(Dir + FileName)))
	{
		return LoadPhotoTexture(Data, Dir + FileName);
	}
	if (FVornicImageTransfareManager* Images = FVornicImageTransfareManager::Get())
	{
		Images->RequestImageFromUrl(Url, FOnImageTransferComplete::CreateUObject(this, &UVornicNewPortalAccountController::HandleUserPhotoDownloaded));
	}
	return nullptr;
}

void UVornicNewPortalAccountController::HandleUserPhotoDownloaded(int32 ResultCode, const FString& LocalPath)
{
	(void)ResultCode;
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	UVornicData* Data = GetVornicData();
	// A fetched photo keeps the limits of every picture the portal takes from the cloud.
	if (LocalPath.IsEmpty() || !Root || !Data || !UVornicNewPortalLibraryController::IsAcceptablePicture(LocalPath))
	{
		return;
	}
	if (UTexture2D* Photo = VornicNewPortalAccountImpl::LoadPhotoTexture(Data, LocalPath))
	{
		Root->SetUserPhoto(Photo);
	}
}

// Drops what belongs to the user who signed out. Clearing ThumbnailDownloads also lets the next
// session request the same picture addresses again.
void UVornicNewPortalAccountController::ResetSessionState()
{
	AvatarOptions.Reset();
	LeftHandOptions.Reset();
	RightHandOptions.Reset();
	HeadAvatars.Reset();
	LeftHandAvatars.Reset();
	RightHandAvatars.Reset();
	AvatarThumbnailCache.Reset();
	ThumbnailDownloads.Reset();
	bPhotoPending = false;
}


