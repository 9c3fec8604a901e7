// The join-collaboration dialog: sign in, or join a host's session as a guest.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopJoinCollabModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicJoinAsGuest, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopJoinCollabModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const FString& InHost) { Host = InHost; Error.Reset(); OpenDialog(); }
	void SetError(const FString& Message) { Error = Message; }
	FVornicDialogEvent OnSignIn;
	FVornicJoinAsGuest OnJoinAsGuest;
	FString Host;
	FString Error;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 440.f; }

private:
};
