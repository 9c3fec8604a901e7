// The portal's account controller: the signed-in user's display name, about text and photo, and
// the avatar and hand models. Edits change the login manager's user record in place and go to the
// web service with the next profile save; a new photo goes up with that save.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalAccountController.generated.h"

class UTexture2D;
struct FUserInfo;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalAccountController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// The largest photo file taken, in bytes (decimal: 3 MB).
	static constexpr int64 MaxPhotoFileBytes = 3000000;
	// The largest photo decoded, per side.
	static constexpr int32 MaxPhotoPixels = 8192;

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

	bool HasAvatarOptions() const { return AvatarOptions.Num() + LeftHandOptions.Num() + RightHandOptions.Num() > 0; }
	// Pushes the known avatar and hand lists into the root.
	void RebuildAvatarOptionsAndPush();
	void ApplyAvatarsToRoot();

	// The thumbnails folder of the data directory, with its trailing "/".
	static FString ThumbsDir();

	TArray<FVornicNewPortalAvatarOption> AvatarOptions;
	TArray<FVornicNewPortalAvatarOption> LeftHandOptions;
	TArray<FVornicNewPortalAvatarOption> RightHandOptions;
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
