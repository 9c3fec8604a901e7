// The sign-in dialog (credentials, or pairing on devices that pair).
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopAuthModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicAuthEvent, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopAuthModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Opening asks for a pairing code, closing stops its poll (both on the auth channel).
	void Open()
	{
		OpenDialog();
		OnAuthEvent.Broadcast(TEXT("Auth.PairCodeRequested"), FString());
	}
	void Close() override
	{
		const bool bWasOpen = IsOpen();
		Super::Close();
		if (bWasOpen)
		{
			OnAuthEvent.Broadcast(TEXT("Auth.PairAborted"), FString());
		}
	}
	void ClearCredentialFields()
	{
		++CredentialClears;
		SignInPassword.Empty();
		SignUpPassword.Empty();
		SignUpConfirmPassword.Empty();
	}
	// The error of the current page, and the code of the pair page.
	void SetError(const FString& Text) { ErrorText = Text; }
	const FString& GetError() const { return ErrorText; }
	void SetPairingCode(const FString& Code) { PairingCode = Code; }
	const FString& GetPairingCode() const { return PairingCode; }
	// What the user typed; passwords never leave the modal through an event.
	const FString& GetSignInPassword() const { return SignInPassword; }
	const FString& GetSignUpName() const { return SignUpName; }
	const FString& GetSignUpPassword() const { return SignUpPassword; }
	const FString& GetSignUpConfirmPassword() const { return SignUpConfirmPassword; }
	FString SignInPassword;
	FString SignUpName;
	FString SignUpPassword;
	FString SignUpConfirmPassword;
	// The keep-me-signed-in and agreed-to-terms boxes.
	bool bKeepChecked = false;
	bool bAgreeChecked = false;
	FString ErrorText;
	FString PairingCode;
	FVornicAuthEvent OnAuthEvent;
	bool bPairing = false;
	bool bPreview = false;
	int32 CredentialClears = 0;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 440.f; }

private:
};
