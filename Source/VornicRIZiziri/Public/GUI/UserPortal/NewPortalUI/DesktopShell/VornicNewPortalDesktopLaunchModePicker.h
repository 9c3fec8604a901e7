// The launch-mode choice for a link opened in the preview: desktop or VR.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopLaunchModePicker.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLaunchModeChosen, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopLaunchModePicker : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	// The mode picked for the pending link (raises OnModeChosen, then closes).
	void ChooseMode(const FString& Mode) { const FString Link = PendingLink; Close(); OnModeChosen.Broadcast(Mode, Link); }
	FVornicLaunchModeChosen OnModeChosen;
	FString PendingLink;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 480.f; }

private:
};
