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
	// Empties the link field and shows the modal.
	void Open()
	{
		UrlText.Reset();
		OpenDialog();
	}
	void SetQrScanAvailable(bool bAvailable) { bQrScanAvailable = bAvailable; }
	// Launch: the link trimmed; a blank one does nothing and the modal stays open, else OnLaunchUrl
	// is raised and the modal closes.
	void SubmitLink(const FString& Link)
	{
		UrlText = Link;
		const FString Trimmed = Link.TrimStartAndEnd();
		if (Trimmed.IsEmpty())
		{
			return;
		}
		OnLaunchUrl.Broadcast(Trimmed);
		Close();
	}
	// What the link field holds.
	FString UrlText;
	FVornicUrlLaunch OnLaunchUrl;
	FVornicDialogEvent OnScanQr;
	bool bQrScanAvailable = false;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 480.f; }

private:
};
