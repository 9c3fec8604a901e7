// The join-collaboration dialog: sign in, or join a host's session as a guest.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopJoinCollabModal.generated.h"

class UButton;
class UEditableTextBox;
class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicJoinAsGuest, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopJoinCollabModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// Names the inviting host (or none), empties the fields and the error, and shows the modal.
	void Open(const FString& InHost);
	// Makes the modal usable again and shows the message (an empty one hides the error line).
	void SetError(const FString& Message);
	// The join-as-guest button: a name is required; the fields go out apart, so any text survives.
	void PressJoinAsGuest();
	void PressSignIn();
	void Close() override;
	// The guest join is under way: the fields and buttons wait, the close button does not.
	bool IsJoining() const { return bJoining; }

	FVornicDialogEvent OnSignInRequested;
	FVornicJoinAsGuest OnJoinAsGuest;
	FString Host;
	FString Error;
	bool bJoining = false;
	// Seconds a guest join may go unanswered before it is reported as failed.
	float JoinTimeoutSeconds = 30.f;

	UPROPERTY(Transient)
	UTextBlock* InviteLineText = nullptr;
	UPROPERTY(Transient)
	UTextBlock* ErrorText = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* NameInput = nullptr;
	UPROPERTY(Transient)
	UEditableTextBox* EmailInput = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalTextButton* SignInButton = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalTextButton* JoinButton = nullptr;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 440.f; }
	void BuildContent() override;
	// An invitation is answered with one of the buttons: a press outside the card is only taken.
	FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) override;

private:
	void SetJoining(bool bInJoining);
	void HandleJoinTimeout();
	FTimerHandle JoinTimer;
};
