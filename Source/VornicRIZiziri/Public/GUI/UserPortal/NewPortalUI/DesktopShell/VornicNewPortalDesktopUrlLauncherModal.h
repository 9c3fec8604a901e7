// The launch-from-link dialog: a link field, the launch button and the scan-QR action.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopUrlLauncherModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicUrlLaunch, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopUrlLauncherModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open() { OpenDialog(); }
	void SetQrScanAvailable(bool bAvailable) { bQrScanAvailable = bAvailable; }
	// The link entered and launched (raises OnLaunchUrl).
	void SubmitLink(const FString& Link) { OnLaunchUrl.Broadcast(Link); }
	FVornicUrlLaunch OnLaunchUrl;
	FVornicDialogEvent OnScanQr;
	bool bQrScanAvailable = false;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 480.f; }

private:
};
