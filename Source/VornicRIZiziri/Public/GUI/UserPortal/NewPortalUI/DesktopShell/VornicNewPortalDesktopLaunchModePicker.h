// The full-window page asking whether to open something on this screen (Desktop) or in a headset
// (VR). The owner writes the payload and shows the page; a card raises its portal event with that
// payload and hides the page; the close button only hides it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopLaunchModePicker.generated.h"

class UButton;

DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicLaunchModePortalEvent, FName, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopLaunchModePicker : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// "Launch.Mode.Desktop" or "Launch.Mode.VR" with PendingPayload.
	FVornicLaunchModePortalEvent OnPortalEvent;
	// Sent with the chosen mode; kept after a pick until the owner rewrites it.
	FString PendingPayload;

	UFUNCTION()
	void HandleDesktopPicked();
	UFUNCTION()
	void HandleVRPicked();

	UButton* GetDesktopButton() const { return DesktopButton; }
	UButton* GetVRButton() const { return VRButton; }
	class UVornicNewPortalIconButton* GetCloseButton() const { return CloseButton; }

protected:
	void BuildLayout() override;

private:
	UWidget* BuildModeCard(const FString& Title, const FString& Description, const FName& Glyph, const FLinearColor& Color, UButton*& OutButton);

	UPROPERTY(Transient)
	UButton* DesktopButton = nullptr;
	UPROPERTY(Transient)
	UButton* VRButton = nullptr;
	UPROPERTY(Transient)
	class UVornicNewPortalIconButton* CloseButton = nullptr;
};
