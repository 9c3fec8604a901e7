// The change-password dialog.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopChangePasswordModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicPasswordSubmit, const FString&, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopChangePasswordModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open() { OpenDialog(); }
	FVornicPasswordSubmit OnSubmit;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 420.f; }

private:
};
