// The cover image of a package shown in a collaboration lobby.
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"

// Uses ImageID directly when it starts with "http" in any letter case, otherwise looks it up as a
// thumbnail key in the database; a missing or non-http result gives an empty string.
FString CollabCoverUrl(const FVRPackageMetaData& Meta)
{
	if (Meta.ImageID.StartsWith(TEXT("http"), ESearchCase::IgnoreCase))
	{
		return Meta.ImageID;
	}
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	FString Type;
	FString Url;
	int32 Size = 0;
	if (!Meta.ImageID.IsEmpty() && Database && Database->GetThumb(Meta.ImageID, Type, Url, Size) && Url.StartsWith(TEXT("http"), ESearchCase::IgnoreCase))
	{
		return Url;
	}
	return FString();
}
