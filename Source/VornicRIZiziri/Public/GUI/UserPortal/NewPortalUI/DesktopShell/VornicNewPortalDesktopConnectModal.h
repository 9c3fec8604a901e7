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

	// The address field shows only the part after the network prefix when the address is empty or
	// starts with the prefix (letter case aside) and its rest holds at most two dots and no "://".
	static bool UsesPrefixMode(const FString& InAddress, const FString& Prefix);
	// The address a submit raises: in prefix mode a trimmed text of at most two dots and no "://"
	// is completed with the prefix; every other text goes as typed.
	static FString CompleteAddress(const FString& FieldText, const FString& Prefix, bool bInPrefixMode);
	// The ASCII digits of the text, in order; true when there are exactly four.
	static bool ExtractPin(const FString& Text, FString& OutPin);
	// Fills the address page: prefix mode and the field's text.
	void SetAddress(const FString& InAddress);
	// The Connect button or Enter in the address field: raises OnConnect with the completed address.
	void SubmitAddress();
	// The Continue button or Enter in the PIN field: raises OnPin with four digits, else shows the
	// four-digit error.
	void SubmitPin();

	bool bPrefixMode = false;
	// What the address and PIN fields hold.
	FString AddressFieldText;
	FString PinFieldText;
	// The PIN page's error line; empty when none is shown.
	FString PinError;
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
