// The signed-in user's profile: saved on the web service (the photo goes to object storage first),
// and the shared record refreshed from what was saved.
#include "Managers/VornicLoginManager.h"
#include "Misc/ConfinedPath.h"

#include "HAL/FileManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Paths.h"
#include "Package/VornicTransferCommands.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "UObject/WeakObjectPtr.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicProfile, Log, All);

TOptional<FDataOrganizationInfo> UVornicLoginManager::GetActiveDataOrganization() const
{
	return UserInfo.IsValid() ? UserInfo->ActiveDataOrg : TOptional<FDataOrganizationInfo>();
}

void UVornicLoginManager::UpdateUserInfo(TSharedPtr<FUserInfo> Info, bool bThumbnailChanged)
{
	if (!Info.IsValid())
	{
		return;
	}
	if (!bThumbnailChanged)
	{
		UpdateUserCommand(Info, false);
		return;
	}
	const FString Path = FVornicVRPackageManager::Get().GetDataDirectory() / TEXT("Thumbs") / (Info->ThumbGuid + TEXT(".jpg"));
	const int64 Size = IFileManager::Get().FileSize(*Path);
	// Only a plain photo name inside the Thumbs folder is uploaded.
	if (!FConfinedPath::IsPlainName(Info->ThumbGuid) ||
		Size <= 0 || Size > MAX_int32)
	{
		OnAWSUserThumbError(TEXT("The photo file is missing"));
		return;
	}
	const TWeakObjectPtr<UVornicLoginManager> Weak(this);
	TSharedPtr<FProcessThumbnailCommand> Command = MakeShared<FProcessThumbnailCommand>();
	Command->FileSize = static_cast<int32>(Size);
	Command->ThumbGuid = Info->ThumbGuid;
	Command->FilePath = Path;
	Command->OnSuccess.BindLambda([Weak, Info, bThumbnailChanged](FString PhotoId) {
		if (UVornicLoginManager* Self = Weak.Get())
		{
			Self->OnAWSUserThumbCompleted(PhotoId, Info, bThumbnailChanged);
		}
	});
	Command->OnError.BindLambda([Weak](const FString& Error) {
		if (UVornicLoginManager* Self = Weak.Get())
		{
			Self->OnAWSUserThumbError(Error);
		}
	});
	FVornicImageTransfareManager::Get()->UploadThumbnail(Command);
}

void UVornicLoginManager::OnAWSUserThumbCompleted(const FString& /*PhotoId*/, TSharedPtr<FUserInfo> Info, bool bThumbnailChanged)
{
	UpdateUserCommand(Info, bThumbnailChanged);
}

void UVornicLoginManager::OnAWSUserThumbError(const FString& Error)
{
	UE_LOG(LogVornicProfile, Warning, TEXT("The profile photo was not uploaded: %s"), *FVornicRestManager::DescribeFailure(Error));
	ShowNotice(TEXT("ThumbUploadError"), Error, true, TEXT("OK"), TEXT("Cancel"));
	OnUserInfoSaveFailed.Broadcast();
}

void UVornicLoginManager::UpdateUserCommand(TSharedPtr<FUserInfo> Info, bool bThumbnailChanged)
{
	if (!Info.IsValid())
	{
		return;
	}
	const TWeakObjectPtr<UVornicLoginManager> Weak(this);
	TSharedPtr<FUpdateUserProfileCommand> Command = MakeShared<FUpdateUserProfileCommand>();
	Command->Name = Info->Name;
	Command->About = Info->About;
	Command->ThumbGuid = Info->ThumbGuid;
	Command->bThumbnailChanged = bThumbnailChanged;
	Command->OnSuccess.BindLambda([Weak, Info]() {
		if (UVornicLoginManager* Self = Weak.Get())
		{
			Self->OnUserInfoUpdateSuccess(Info);
		}
	});
	Command->OnFailure.BindLambda([Weak](const FString& Error) {
		if (UVornicLoginManager* Self = Weak.Get())
		{
			Self->OnUserInfoUpdateFailed(Error);
		}
	});
	FVornicRestManager::Get().UpdateUserInfo(Command);
}

void UVornicLoginManager::OnUserInfoUpdateSuccess(TSharedPtr<FUserInfo> Info)
{
	if (!Info.IsValid())
	{
		return;
	}
	if (!UserInfo.IsValid())
	{
		UserInfo = Info;
	}
	UserInfo->Name = Info->Name;
	UserInfo->About = Info->About;
	UserInfo->HeadAvatar = Info->HeadAvatar;
	UserInfo->LeftHandAvatar = Info->LeftHandAvatar;
	UserInfo->RightHandAvatar = Info->RightHandAvatar;
	UserInfo->ThumbGuid = Info->ThumbGuid;
	UserInfo->Thumbnail = Info->ThumbGuid.IsEmpty() ? FString() : FPaths::GetPath(Info->Thumbnail) / (Info->ThumbGuid + TEXT(".jpg"));
	OnUserInfoChanged.Broadcast();
}

void UVornicLoginManager::OnUserInfoUpdateFailed(const FString& Error)
{
	UE_LOG(LogVornicProfile, Warning, TEXT("The profile was not saved: %s"), *FVornicRestManager::DescribeFailure(Error));
	ShowNotice(TEXT("UpdateUserInfoError"), Error, true, TEXT("OK"), TEXT("Cancel"));
	OnUserInfoSaveFailed.Broadcast();
}
