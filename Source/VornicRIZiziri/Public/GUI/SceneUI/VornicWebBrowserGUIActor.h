// The replicated in-world web panel of a scene node or an open-URL action: its address or HTML text,
// the browser widget with its address bar, the widget components the page is shown in (in the world,
// or a placeholder whose button puts the page full screen on touch screens) and the size the page is
// laid out and rastered at. Every machine makes its own widget when the scene starts.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/Web/VornicPageRaster.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicWebBrowserGUIActor.generated.h"

class AVornicTransformNode;
class UUserWidget;
class UVornicUserWidget;
class UVornicWebBrowser;
class UVornicWebBrowserWidget;
class UVornicWebPageBridgeComponent;
class UWidgetComponent;
struct FVornicEventData;

UCLASS()
class VORNICRIZIZIRI_API AVornicWebBrowserGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicWebBrowserGUIActor();

	// Registers, waits for the scene start (or runs it when the scene has started) and sets the
	// shown component up in true colour; touch screens get the placeholder. Nothing more on a
	// dedicated server.
	void BeginPlay() override;
	// Pointers on the page: hover, press (which also gives a focusable page widget the keyboard off
	// headsets), release and the wheel go to the pointer's widget interaction.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	void OnMouseWheel(float Amount, int32 InteractionID) override;

	// Turns the page towards the owner's view, destroys the panel, starts it at scene start: on every
	// machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_UpdateWebBrowserWithView();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_Destroy();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_OnSceneStarted();

	UFUNCTION()
	void OnSceneStarted();
	// With authority destroys the panel everywhere; a client asks the server.
	UFUNCTION()
	void SelfDestroy();
	UFUNCTION()
	void ToggleView(UVornicUserWidget* Sender, const FVornicEventData& Data);

	// Binds the panel to its node (page bridge, placement above it, close button, scale 0.15).
	void SetWebBrowserOwner(AVornicTransformNode* Node);
	AVornicTransformNode* GetWebBrowserOwner() const;
	// Shows the panel and loads its content, or takes the widget down and destroys the panel here.
	void ShowWebBrowser(bool bShow);
	void ShowCloseButton(bool bShow);
	void ShowURL(bool bShow);
	bool IsURLShown() const { return bShowURL; }
	// Sizes the widget component and the actor for a page shape (height, width).
	void UpdateAspectRatio(float Height, float Width);
	void UpdateWebBrowserWithView() { Clients_UpdateWebBrowserWithView(); }
	// Loads the HTML text (with the page shim in its head) when there is one, else the address.
	void LoadContent();
	// Runs a script in the page when widget and browser exist.
	void ExecuteJavascript(const FString& Script);
	UVornicWebBrowserWidget* GetWebBrowserWidget() const { return WebBrowserWidget; }
	UVornicWebBrowser* GetBrowser() const;
	// The component the page is shown in for this device.
	UWidgetComponent* GetShownWidgetComponent() const;
	// Sets the page's draw size and its raster scale.
	void SetWidgetComponentsSize(FVector2D DrawSize, float Scale);
	// Places the panel above the node.
	void SetInitialLocation(AVornicTransformNode* Node);
	// The widget's page loaded: a URL page gets the shim, every page the variables.
	void HandlePageLoaded();
	// The origin (scheme://host[:port]) of an http(s) address, empty for anything else.
	static FString OriginOf(const FString& Url);
	static bool IsWebAddress(const FString& Url);

	// The address shown when HTML is empty, and the authored page shown instead when it is not.
	FString URL;
	FString HTML;
	// Placed by its node rather than floating above it.
	bool bFreePlacement = true;
	bool bBrowserShown = false;
	float RasterScale = 1.f;

	UPROPERTY()
	UVornicWebBrowserWidget* WebBrowserWidget = nullptr;
	UPROPERTY()
	UVornicUserWidget* NativeBrowserWidget = nullptr;
	UPROPERTY()
	UWidgetComponent* WebBrowserWidgetComponent = nullptr;
	UPROPERTY()
	UWidgetComponent* NativeWebBrowserLayoutComponent = nullptr;
	UPROPERTY()
	TSubclassOf<UUserWidget> WidgetClass;
	UPROPERTY()
	TSubclassOf<UUserWidget> WidgetClassMobile;
	UPROPERTY()
	TSubclassOf<UUserWidget> NativeWidgetClass;

private:
	UFUNCTION()
	void OnOpen2DBrowserButCliked();
	bool IsTouchScreen() const;
	bool UsesMobileDesign() const;
	void SetUpNativeLayout();
	UVornicWebPageBridgeComponent* GetOwnerBridge() const;
	// Binds the node's page bridge to the widget's browser, trusting the node address's origin.
	void BindBridge();
	bool IsPanelComponent(const UPrimitiveComponent* Component) const;

	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShowURL = false;
};
