#include "Managers/VornicLoginManager.h"

void UVornicLoginManager::SetSignedInUser(bool bInLoggedIn, const FString& Email, const FString& DisplayName,
	TOptional<FVornicActiveOrganization> Organization, const FString& UserGuid)
{
	bLoggedIn = bInLoggedIn;
	UserEmail = bInLoggedIn ? Email : FString();
	UserDisplayName = bInLoggedIn ? DisplayName : FString();
	ActiveOrganization = bInLoggedIn ? Organization : TOptional<FVornicActiveOrganization>();
	UserInfo.Reset();
	if (bInLoggedIn)
	{
		UserInfo = MakeShared<FUserInfo>();
		UserInfo->Name = DisplayName;
		UserInfo->Email = Email;
		UserInfo->Guid = UserGuid;
	}
	else
	{
		DynamicAttributesUrl.Empty();
		DynamicAttributesToken.Empty();
	}
	OnVornicLogin.Broadcast(bLoggedIn);
}
