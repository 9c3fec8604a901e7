// The portal's account controller: the signed-in user's display name, about text and photo, and
// the avatar and hand models. Edits change the login manager's user record in place and go to the
// web service with the next profile save; a new photo goes up with that save.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalAccountController.generated.h"

class UTexture2D;
struct FAvatarData;
struct FUserInfo;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalAccountController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// A chosen photo is within the portal's picture limits (FVornicPortalPictureLimits: bytes of a
	// picked file, pixels a side).

	void OnInit() override;
	void Shutdown() override;
	bool HandleSettingChanged(const FString& Name, const FString& Payload) override;

	// Forgets what belonged to the signed-out session (avatar lists, a photo not saved yet).
	void ResetSessionState();
	// The login manager reported the user record changed (a save of ours or any other update).
	void HandleProfileSaveFinished(bool bSuccess);
	void HandleProfileSaveFailed();
	// The user's photo for the record: its own file in the thumbnails folder, else the web copy
	// (requested when not here yet); null when there is none.
	UTexture2D* LoadUserPhoto(TSharedPtr<FUserInfo> Record);
	void HandleUserPhotoDownloaded(int32 ResultCode, const FString& LocalPath);

	void HandleProfilePhotoUpload();
	// The file chosen for the photo: checked, decoded, written as photo and thumbnail, shown.
	void HandleProfilePhotoChosen(const FString& Path, TSharedPtr<FUserInfo> Record);
	void HandleProfilePhotoRemove();
	void HandleProfileSave();

	// --- Avatars and hands; types "head", "left_hand", "right_hand", compared ignoring case ---
	bool HasAvatarOptions() const { return HeadAvatars.Num() + LeftHandAvatars.Num() + RightHandAvatars.Num() > 0; }
	// The option rows of the three types ("Default" first, the active choice from the user record)
	// pushed into the root.
	void RebuildAvatarOptionsAndPush();
	// Pushes the current rows, then fetches the three types.
	void ApplyAvatarsToRoot();
	// A failed fetch keeps the list; an answer replaces the list of its type.
	void FetchAvatarsForType(const FString& Type);
	// The model's picture: cached, read from the thumbnails folder, or null (a download is started once).
	UTexture2D* LoadAvatarThumbnail(const TSharedPtr<FAvatarData>& Avatar);
	void HandleAvatarThumbDownloaded(int32 ResultCode, const FString& LocalPath);
	// Activates the model (an empty id: the default) on the web service; the record and the rows
	// change only once it answered.
	void HandleSetAvatar(const FString& Type, const FString& Id);
	void ApplyAvatarSelectionToUserInfo(const FString& Type, const TSharedPtr<FAvatarData>& Avatar);
	// A package file chosen in the file dialog goes up as a new model of the type; the list is
	// fetched again once the queue is through, whatever the upload's outcome.
	void HandleAddCustomAvatar(const FString& Type);
	// The list of a type; anything but "head" and "left_hand" is the right hand's.
	TArray<TSharedPtr<FAvatarData>>& AvatarListForType(const FString& Type);

	TArray<TSharedPtr<FAvatarData>> HeadAvatars;
	TArray<TSharedPtr<FAvatarData>> LeftHandAvatars;
	TArray<TSharedPtr<FAvatarData>> RightHandAvatars;

	// The thumbnails folder of the data directory, with its trailing "/".
	static FString ThumbsDir();

	TArray<FVornicNewPortalAvatarOption> AvatarOptions;
	TArray<FVornicNewPortalAvatarOption> LeftHandOptions;
	TArray<FVornicNewPortalAvatarOption> RightHandOptions;
	// Model id (lower case) to its picture.
	TMap<FString, UTexture2D*> AvatarThumbnailCache;
	TSet<FString> ThumbnailDownloads;
	bool bPhotoPending = false;
	bool bPhotoUploadShown = false;
	bool bSaveInFlight = false;
	FTimerHandle PhotoUploadTimer;

private:
	void HidePhotoUpload();
	FDelegateHandle SaveFailedHandle;
};
