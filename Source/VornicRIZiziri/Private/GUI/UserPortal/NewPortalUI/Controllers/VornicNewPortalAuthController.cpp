#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAuthController.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "Managers/VornicLoginManager.h"

void UVornicNewPortalAuthController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	Root->OnAuthEvent.AddUObject(this, &UVornicNewPortalAuthController::HandleAuthEvent);
	Root->OnOrganizationSelected.AddUObject(this, &UVornicNewPortalAuthController::HandleOrganizationSelected);
	Root->OnChangePassword.AddUObject(this, &UVornicNewPortalAuthController::HandleChangePassword);
}

void UVornicNewPortalAuthController::ApplySessionToRoot()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	const UVornicLoginManager* Login = GetLoginManager();
	if (!Root)
	{
		return;
	}
	const bool bSignedIn = Login && Login->IsLoggedIn();
	Root->SetSignedIn(bSignedIn);
	if (bSignedIn)
	{
		Root->SetAccountEmail(Login->GetUserEmail());
	}
}

void UVornicNewPortalAuthController::ShowSignIn()
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		if (Root->AuthModal)
		{
			Root->AuthModal->Open();
		}
	}
}

void UVornicNewPortalAuthController::ShowSignInError(const FString& Message)
{
	ShowError(Message);
}

void UVornicNewPortalAuthController::ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations)
{
	OfferedOrganizations = Organizations;
}

bool UVornicNewPortalAuthController::EnsureSignedIn()
{
	const UVornicLoginManager* Login = GetLoginManager();
	if (Login && Login->IsLoggedIn())
	{
		return true;
	}
	ShowSignIn();
	return false;
}

void UVornicNewPortalAuthController::HandleAuthEvent(const FString& Name, const FString& Payload)
{
	(void)Name;
	(void)Payload;
}

void UVornicNewPortalAuthController::HandleOrganizationSelected(const FString& Name)
{
	(void)Name;
}

void UVornicNewPortalAuthController::HandleChangePassword(const FString& Current, const FString& New)
{
	(void)Current;
	(void)New;
}
