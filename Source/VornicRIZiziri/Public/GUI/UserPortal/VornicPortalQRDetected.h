// The screen shown while the device camera looks for a QR code: a status text, a frame tinted in a
// status colour, an Accept button once an openable code has been read and a Close button. Accept
// opens the scanned link in the system's browser, and only web (http or https) links are opened:
// any other text a code carries is refused on the screen.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Components/SlateWrapperTypes.h"
#include "UObject/ObjectPtr.h"
#include "VornicPortalQRDetected.generated.h"

class UButton;
class UImage;
class UTextBlock;

UCLASS()
class VORNICRIZIZIRI_API UVornicPortalQRDetected : public UUserWidget
{
	GENERATED_BODY()

public:
	// The colour of a code that is refused (searching takes the main interface colour).
	static const FLinearColor RefusedColor;

	// Binds the buttons (made here when no layout supplies them) and shows the searching state.
	bool Initialize() override;

	// Hands a decoded text to the screen. A valid text that can be opened shows Accept (never in
	// show-text mode); Accept is never hidden here otherwise.
	void SetQRTextMessage(const FString& Text, bool bValid);
	// Tints the frame elements with a status colour.
	void SetQRStyling(FLinearColor Color);
	// Back to searching: the searching text, no Accept, the main interface colour.
	void ResetQRDetectionGUI(bool bHoveredWithHMD);
	void SetLocalPackageOnly(bool bInLocalPackageOnly) { bLocalPackageOnly = bInLocalPackageOnly; }
	// Shows or hides the camera picture.
	void SetStreamingVisibility(ESlateVisibility InVisibility);
	// Leaves the screen: back to searching and out of the viewport.
	void BackToMainMenuAction();

	UFUNCTION()
	void OnAcceptPressed();
	UFUNCTION()
	void OnCloseBtnPressed();

	// Whether Accept may open the text: an http or https address with a host, nothing else.
	static bool IsOpenableLink(const FString& Text);
	// What this screen may open: in local-package-only mode a local-network package link only.
	bool CanOpen(const FString& Text) const;
	// How an accepted link is opened (the system's browser); replaceable where no browser may run.
	static TFunction<void(const FString& Link)> OpenLink;

	FString GetStatusText() const;
	bool IsAcceptShown() const;
	FLinearColor GetStatusColor() const { return StatusColor; }
	const FString& GetScannedText() const { return ScannedText; }

	// Whether leaving the screen shows the portal panel again.
	bool bRestorePortalOnExit = true;
	bool bLocalPackageOnly = false;
	// Show-text mode: the decoded text is shown as it is, without Accept.
	bool bShowQRText = false;

	UPROPERTY()
	TObjectPtr<UTextBlock> QRText;
	UPROPERTY()
	TObjectPtr<UTextBlock> AcceptText;
	UPROPERTY()
	TObjectPtr<UButton> AcceptBtn;
	UPROPERTY()
	TObjectPtr<UButton> CloseBtn;
	UPROPERTY()
	TObjectPtr<UImage> StreamingText;

private:
	void ShowStatus(const FString& Text);
	void SetAcceptShown(bool bShown);

	// The last text handed to the screen; Accept acts on it.
	FString ScannedText;
	FLinearColor StatusColor = FLinearColor::White;
};
