// The screen shown while the device camera looks for a QR code: a status text, a scan frame tinted
// in a status colour, an Accept button once an acceptable code has been read and a Close button.
// Its widgets come from the designer layout "/Game/VornicGUI/UserPortal/Mobile/PortalQRDetectedMob"
// by name. Accept hands the code to the URL protocols manager, which opens a package, joins an
// invitation or session, or (after the user confirms) applies a configuration link.
#pragma once

#include "CoreMinimal.h"
#include "Components/SlateWrapperTypes.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/ObjectPtr.h"
#include "VornicPortalQRDetected.generated.h"

class UBorder;
class UButton;
class UImage;
class USoundBase;
class UTextBlock;

UCLASS()
class VORNICRIZIZIRI_API UVornicPortalQRDetected : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// The colour of a code refused in local-package-only mode (searching takes the main colour).
	static const FLinearColor RefusedColor;

	// The engine's initialisation, then the buttons bound and the searching look; false when the
	// layout lacks Accept or Close.
	bool Initialize() override;

	// Hands a decoded text to the screen.
	void SetQRTextMessage(const FString& Text, bool bValid);
	// Tints the frame elements with a status colour.
	void SetQRStyling(FLinearColor Color);
	// Back to searching: the searching text, no Accept, the main colour.
	void ResetQRDetectionGUI(bool bHoveredWithHMD);
	void SetLocalPackageOnly(bool bInLocalPackageOnly);
	// Shows or hides the camera picture (the designer frame shows only without a picture).
	void SetStreamingVisibility(ESlateVisibility InVisibility);
	// Leaves the screen.
	void BackToMainMenuAction();

	UFUNCTION()
	void OnAcceptPressed();
	UFUNCTION()
	void OnCloseBtnPressed();

	FString GetStatusText() const;
	bool IsAcceptShown() const;
	FLinearColor GetStatusColor() const { return StatusColor; }
	const FString& GetScannedText() const { return ScannedText; }

	// Whether leaving the screen shows the portal panel of the VR main menu again.
	bool bRestorePortalOnExit = true;
	bool bPhoneLayoutBuilt = false;
	bool bLocalPackageOnly = false;
	// Show-text mode: the decoded text is shown as it is, without Accept.
	bool bShowQRText = false;

	UPROPERTY(Transient)
	TObjectPtr<UTextBlock> PhoneHint;
	UPROPERTY(Transient)
	TObjectPtr<UBorder> PhoneStatusPill;
	TArray<TObjectPtr<UBorder>> PhoneCornerBars;

	UPROPERTY(meta = (BindWidgetOptional))
	TObjectPtr<UTextBlock> QRText;
	UPROPERTY(meta = (BindWidgetOptional))
	TObjectPtr<UTextBlock> AcceptText;
	UPROPERTY(meta = (BindWidget))
	TObjectPtr<UButton> AcceptBtn;
	UPROPERTY(meta = (BindWidget))
	TObjectPtr<UButton> CloseBtn;
	UPROPERTY(meta = (BindWidgetOptional))
	TObjectPtr<UBorder> CloseButtonBorder;
	UPROPERTY(meta = (BindWidgetOptional))
	TObjectPtr<UBorder> QRTextBoarder;
	UPROPERTY(meta = (BindWidgetOptional))
	TObjectPtr<UBorder> CornersBoarder;
	UPROPERTY(meta = (BindWidgetOptional))
	TObjectPtr<UImage> StreamingText;
	UPROPERTY(Transient)
	TObjectPtr<USoundBase> QRDetectedSound;

protected:
	void NativeConstruct() override;
	void NativeDestruct() override;

private:
	void CheckQRText(const FString& Text);
	void BuildPhoneLayout();
	void ApplyPhoneHint();
	void ShowStatus(const FString& Text);
	void SetAcceptShown(bool bShown);
	// A message box whose answer, either way, returns the screen to searching.
	void ShowBox(const FString& Title, const FString& Message);

	// The last text handed to the screen; Accept acts on it.
	FString ScannedText;
	FLinearColor StatusColor = FLinearColor::White;
};
