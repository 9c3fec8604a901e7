// The portal's sign-in controller: the sign-in, sign-up and password flows, pairing codes and the
// organisation choice, and the session data of the root.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalAuthController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalAuthController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	void ApplySessionToRoot() override;
	void ShowSignIn() override;
	void ShowSignInError(const FString& Message) override;
	void ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations) override;
	// True when signed in; otherwise opens the sign-in dialog and returns false.
	bool EnsureSignedIn() override;

	void HandleAuthEvent(const FString& Name, const FString& Payload);
	void HandleOrganizationSelected(const FString& Name);
	void HandleChangePassword(const FString& Current, const FString& New);

	// The organisations last offered, in the order shown.
	TArray<TSharedPtr<FOrgData>> OfferedOrganizations;
};
