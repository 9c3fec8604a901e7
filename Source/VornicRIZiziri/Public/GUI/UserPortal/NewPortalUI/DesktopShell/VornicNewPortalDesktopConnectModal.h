// The connect-to-computer dialog: the address of a computer sharing packages on the network, its PIN, and whether to keep a copy.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDialog.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "Templates/Function.h"
#include "VornicNewPortalDesktopConnectModal.generated.h"

class UTextBlock;
class UTexture2D;
class UVerticalBox;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicConnectText, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopConnectModal : public UVornicNewPortalDesktopDialog
{
	GENERATED_BODY()

public:
	void Open(const FString& Address, const FString& NetworkPrefix, const FString& LastAddress);
	void SetQrScanAvailable(bool bAvailable) { bQrScanAvailable = bAvailable; }
	FVornicConnectText OnConnect;
	FVornicDialogEvent OnScanQr;
	FVornicConnectText OnPin;
	FVornicDialogEvent OnKeepCopy;
	FVornicDialogEvent OnNoCopy;
	bool bQrScanAvailable = false;
	FString Address;
	FString NetworkPrefix;
	FString LastAddress;

protected:
	FString DialogTitle() const override;
	float DialogWidth() const override { return 480.f; }

private:
};
