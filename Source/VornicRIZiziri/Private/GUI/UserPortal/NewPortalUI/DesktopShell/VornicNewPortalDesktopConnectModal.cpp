#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopConnectModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("ConnectToComputer"), TEXT("Connect to computer"));
}

void UVornicNewPortalDesktopConnectModal::Open(const FString& InAddress, const FString& InNetworkPrefix, const FString& InLastAddress)
{
	Address = InAddress;
	NetworkPrefix = InNetworkPrefix;
	LastAddress = InLastAddress;
	SetAddress(InAddress);
	OpenDialog();
}

namespace VornicNewPortalConnectModal
{
	int32 CountDots(const FString& Text)
	{
		int32 Dots = 0;
		for (const TCHAR Ch : Text)
		{
			Dots += Ch == TEXT('.') ? 1 : 0;
		}
		return Dots;
	}
}

bool UVornicNewPortalDesktopConnectModal::UsesPrefixMode(const FString& InAddress, const FString& Prefix)
{
	if (Prefix.IsEmpty())
	{
		return false;
	}
	if (InAddress.IsEmpty())
	{
		return true;
	}
	if (!InAddress.StartsWith(Prefix, ESearchCase::IgnoreCase))
	{
		return false;
	}
	const FString Rest = InAddress.Mid(Prefix.Len());
	return VornicNewPortalConnectModal::CountDots(Rest) <= 2 && !Rest.Contains(TEXT("://"), ESearchCase::IgnoreCase);
}

FString UVornicNewPortalDesktopConnectModal::CompleteAddress(const FString& FieldText, const FString& Prefix, bool bInPrefixMode)
{
	const FString Text = FieldText.TrimStartAndEnd();
	if (bInPrefixMode && VornicNewPortalConnectModal::CountDots(Text) <= 2 && !Text.Contains(TEXT("://"), ESearchCase::IgnoreCase))
	{
		return Prefix + Text;
	}
	return Text;
}

bool UVornicNewPortalDesktopConnectModal::ExtractPin(const FString& Text, FString& OutPin)
{
	OutPin.Reset();
	for (const TCHAR Ch : Text)
	{
		if (Ch >= TEXT('0') && Ch <= TEXT('9'))
		{
			OutPin.AppendChar(Ch);
		}
	}
	return OutPin.Len() == 4;
}

void UVornicNewPortalDesktopConnectModal::SetAddress(const FString& InAddress)
{
	bPrefixMode = UsesPrefixMode(InAddress, NetworkPrefix);
	AddressFieldText = bPrefixMode && !InAddress.IsEmpty() ? InAddress.Mid(NetworkPrefix.Len()) : InAddress;
}

void UVornicNewPortalDesktopConnectModal::SubmitAddress()
{
	OnConnect.Broadcast(CompleteAddress(AddressFieldText, NetworkPrefix, bPrefixMode));
}

void UVornicNewPortalDesktopConnectModal::SubmitPin()
{
	FString Pin;
	if (ExtractPin(PinFieldText, Pin))
	{
		OnPin.Broadcast(Pin);
		return;
	}
	PinError = VornicNewPortalLoc(TEXT("ConnectPinFourDigits"), TEXT("Enter the 4 digits of the PIN."));
}
