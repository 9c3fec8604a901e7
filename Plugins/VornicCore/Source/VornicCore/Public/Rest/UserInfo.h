// The user record of the web-service client; one row of the settings database's user table.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Templates/SharedPointer.h"

// The organisation a user works in.
struct VORNICCORE_API FDataOrganizationInfo
{
	int32 OrgCode = 0;
	FString OrgName;
};

// One avatar: a package that stands for the user's head or one hand.
struct VORNICCORE_API FAvatarData
{
	FString Guid;
	FString Filename;
	FString Url;
	// "head", "left_hand" or "right_hand".
	FString AvatarType;
	FString ThumbnailUrl;
	FString Name;
	bool bIsPublic = false;
};

struct VORNICCORE_API FUserInfo
{
	FString Guid;
	FString Name;
	FString Email;
	FString About;
	FString ThumbGuid;
	FString Thumbnail;
	int32 IsActive = 0;
	int32 IsPaired = 0;
	int32 UserId = 0;
	FString DeviceId;
	// As enciphered by the online identity service; stored and returned unchanged.
	FString Password;
	FString RefOrg;
	// Filled from the web service's user answer only; not stored in the database.
	TOptional<FDataOrganizationInfo> ActiveDataOrg;
	TSharedPtr<FAvatarData> HeadAvatar;
	TSharedPtr<FAvatarData> LeftHandAvatar;
	TSharedPtr<FAvatarData> RightHandAvatar;
};
