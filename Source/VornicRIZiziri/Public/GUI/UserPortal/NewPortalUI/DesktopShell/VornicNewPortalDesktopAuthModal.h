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
	void Open() { OpenDialog(); }
	void ClearCredentialFields() { ++CredentialClears; }
	FVornicAuthEvent OnAuthEvent;
	bool bPairing = false;
	bool bPreview = false;
	int32 CredentialClears = 0;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 440.f; }

private:
};
