// The portal's sign-in controller: keeps the root in step with the login state and drives the
// sign-in, sign-up, password-reset and password-change forms, the pairing-code sign-in and the
// organisation choice after a sign-in.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalAuthController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalAuthController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// Polls of one pairing code before it counts as expired (five minutes at one poll per 3 s).
	static constexpr int32 MaxPairingPolls = 100;
	static constexpr float PairingPollSeconds = 3.f;

	void OnInit() override;
	void Shutdown() override;
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	void ApplySessionToRoot() override;
	void ShowSignIn() override;
	void ShowSignInError(const FString& MessageKey) override;
	void ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations) override;
	// True when signed in; otherwise shows the portal with the sign-in dialog and returns false.
	bool EnsureSignedIn() override;

	void HandleAuthEvent(const FString& Name, const FString& Payload);
	// The organisation dialog's answer: an offered organisation's id or its index in the offered
	// list; empty or "-1" for the personal account.
	void HandleOrganizationSelected(const FString& Choice);
	void HandleChangePassword(const FString& Current, const FString& New);
	void HandleLoginChanged(bool bSuccess);
	void HandleLogout();
	void HandleUserInfoChanged();
	void HandleSignIn(const FString& Email);
	void HandleSignUp(const FString& Email);
	void HandleSendReset(const FString& Email);
	void OnRegisterSuccess(const FString& Message);
	void OnRegisterFailed(const FString& Error);

	// An address with one "@", no blanks, and a dot in its domain part.
	static bool IsPlausibleEmail(const FString& Email);
	// The pairing number as shown: at least four digits.
	static FString FormatPairingCode(int32 Number);

	void RequestLoginPairingCode();
	void StartLoginPairingPoll();
	void CheckLoginPairing();
	void StopLoginPairingPoll();
	void HandlePairingNumber(int32 Number);
	void HandleDevicePaired(const FString& UserId);
	bool IsPairingPollActive() const;

	FTimerHandle PairingPollTimer;
	int32 PairingPollsLeft = 0;
	bool bAwaitingSignIn = false;
	bool bSignInAfterRegister = false;
	bool bKeepAfterRegister = false;
	FString PendingEmail;
	// Kept only until the registration answers or the controller shuts down; never logged.
	FString PendingPassword;
	// The organisations offered last, in the order shown (id, display name).
	TArray<TPair<FString, FString>> OfferedOrganizations;
	bool bAwaitingOrganization = false;

private:
	class UVornicNewPortalDesktopAuthModal* GetAuthModal() const;
	void ShowLoading(const FString& Caption) const;
	void HideLoading() const;
	FString OrganizationLabel(const FString& RefOrg) const;
};
