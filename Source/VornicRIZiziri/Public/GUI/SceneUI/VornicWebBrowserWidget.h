// The web browser panel's widget: the page browser under an address bar (address box, back, keyboard
// and close buttons). The whole design sits in a scale box so the page keeps its layout size at any
// raster scale. HTML handed over before the browser's page exists waits for its first load.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicWebBrowserWidget.generated.h"

class AVornicWebBrowserGUIActor;
class UBorder;
class UButton;
class UScaleBox;
class UVornicTextBoxWidget;
class UVornicWebBrowser;

DECLARE_MULTICAST_DELEGATE(FVornicBrowserPageLoaded);

UCLASS()
class VORNICRIZIZIRI_API UVornicWebBrowserWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	UVornicWebBrowserWidget();

	// Browser switches and its load callback; the design is wrapped in RasterScaleBox.
	bool Initialize() override;
	// Binds the buttons, the browser's keyboard events and the address box (once); the close button
	// is for touch screens only; the address bar shows when bShowURL is set.
	void NativeConstruct() override;
	void NativeDestruct() override;

	void SetWebBrowserOwner(AVornicWebBrowserGUIActor* Owner);
	// Shows the address (before it is loaded) in the address box.
	virtual void SetURL(const FString& Path);
	// Loads the pending HTML under the loopback base once the browser's page exists.
	void FlushPendingHtml();
	// The browser's load completion: loads what is pending, else tells the panel of the page load.
	void HandleBrowserLoaded();
	// Takes the widget off the viewport when it was opened full screen, else closes the panel.
	void Close(bool bShouldDestroyBrowser);
	UFUNCTION()
	void OpenKeyboard(FString KeyText);
	UFUNCTION()
	void CloseKeyboard();
	UFUNCTION()
	void OnKeyboardNavClicked();
	UFUNCTION()
	void OnCloseBrowserClicked();
	UFUNCTION()
	void OnTextChanged(const FText& NewText);
	// The address box's text is loaded.
	UFUNCTION()
	void OnTextCommitted();
	UFUNCTION()
	void OnWritingDone(const FText& InText);
	void OnModifierICharInput(const FString& Modifier);
	UFUNCTION()
	void OnHitStart() {}
	UFUNCTION()
	void OnHitEnd() {}
	// Shows or collapses the address bar's border after bShowURL.
	void ApplyURLVisibility();

	TWeakObjectPtr<AVornicWebBrowserGUIActor> WebBrowserOwner;
	// The address last committed in the address bar.
	FString TypedURL;
	// Raised when the browser finished loading a page that was not a pending-HTML flush.
	FVornicBrowserPageLoaded OnPageLoaded;

	UPROPERTY(meta = (BindWidgetOptional))
	UButton* Button_Close = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UButton* Button_Back = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UVornicWebBrowser* VornicWebBrowser_0 = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UVornicTextBoxWidget* URL_TextBox = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UVornicTextBoxWidget* URL_TextBoxEDITTED = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UBorder* URLBoarder = nullptr;
	UPROPERTY(meta = (BindWidgetOptional))
	UButton* But_KeyboardNav = nullptr;

	UPROPERTY()
	bool bShowCloseButton = false;
	UPROPERTY()
	bool bShowURL = false;
	bool bOpenedIn2D = false;
	FString PendingHtml;
	bool bHtmlPending = false;
	UPROPERTY()
	UScaleBox* RasterScaleBox = nullptr;

private:
	void ClosePanelNextTick();
	void LoadTypedAddress(const FString& Address);
};
