// The picker shown before a scene opens: two cards (how to view the scene, or which of its scene
// types to open) and a close button.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicNewPortalDesktopModeSelect.generated.h"

class UButton;
class UTextBlock;

// Which pair of cards the picker shows (the first card is the primary one).
UENUM()
enum class EVornicNewPortalModeSelectKind : uint8
{
	// "Desktop" or "VR".
	DesktopOrVR = 0,
	// "3D" or "360".
	SceneType = 1,
	// "3D" or "AR".
	TouchOrAR = 2,
	// "MR" or "VR".
	HeadsetMROrVR = 3,
};

// True for the primary card.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicModeSelectPicked, bool);
DECLARE_MULTICAST_DELEGATE(FVornicModeSelectCloseRequested);

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalDesktopModeSelect : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	void Open(EVornicNewPortalModeSelectKind Kind);
	void Close();
	bool IsOpen() const { return bOpen; }
	EVornicNewPortalModeSelectKind GetKind() const { return Kind; }
	FString GetPrimaryLabel() const;
	FString GetOtherLabel() const;
	UButton* GetPrimaryCard() const { return PrimaryCard; }
	UButton* GetOtherCard() const { return OtherCard; }
	UButton* GetCloseButton() const { return CloseButton; }

	// A card was picked (the picker has closed itself first).
	FVornicModeSelectPicked OnOptionPicked;
	FVornicModeSelectCloseRequested OnCloseRequested;

protected:
	void BuildLayout() override;

private:
	void Pick(bool bPrimary);
	UFUNCTION()
	void HandlePrimaryClicked();
	UFUNCTION()
	void HandleOtherClicked();
	UFUNCTION()
	void HandleCloseClicked();

	UPROPERTY()
	UTextBlock* TitleText = nullptr;
	UPROPERTY()
	UButton* PrimaryCard = nullptr;
	UPROPERTY()
	UTextBlock* PrimaryText = nullptr;
	UPROPERTY()
	UButton* OtherCard = nullptr;
	UPROPERTY()
	UTextBlock* OtherText = nullptr;
	UPROPERTY()
	UButton* CloseButton = nullptr;
	UPROPERTY()
	UTextBlock* CloseText = nullptr;
	EVornicNewPortalModeSelectKind Kind = EVornicNewPortalModeSelectKind::DesktopOrVR;
	bool bOpen = false;
};
