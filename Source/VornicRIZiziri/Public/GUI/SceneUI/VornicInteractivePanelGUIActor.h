// The panel actor of an interactive panel node: its widget component shows the panel widget, whose
// browser holds the node's page. The node spawns it on its own machine (never on a dedicated server),
// attaches it to itself and keeps its transform and pixel size in step.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "GUI/VornicGUIActor.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicInteractivePanelGUIActor.generated.h"

class AVornicInteractivePanelNode;
class UVornicWebBrowser;
class UWidgetComponent;

// The panel's widget: the page's browser fills it.
UCLASS()
class VORNICRIZIZIRI_API UVornicInteractivePanelWidget : public UUserWidget
{
	GENERATED_BODY()

public:
	void NativeOnInitialized() override;

	UPROPERTY()
	UVornicWebBrowser* Browser = nullptr;
};

// The page of the panel is redrawn in true colour; it claims a pointer only where the page has
// something to press (its hit map) or an opaque pixel, so clicks on see-through parts reach the
// scene behind it.
UCLASS()
class VORNICRIZIZIRI_API AVornicInteractivePanelGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicInteractivePanelGUIActor();

	// Registers and, off a dedicated server, counts as active from the start.
	void BeginPlay() override;

	// First call: makes the panel widget, binds the node's page bridge to its browser, queues the
	// HTML (when not empty), forwards page loads to the node and configures the widget component in
	// true colour. Every call with bInMask applies the head-up settings (the page is hit on the GUI
	// channel, through scene geometry). Nothing on a dedicated server.
	void Init(AVornicInteractivePanelNode* Node, bool bInMask, const FString& Html);

	// A press in progress keeps every hit on the page; otherwise a point inside one of the hit map's
	// rectangles (strictly), or a page pixel at least as opaque as the material's clip value.
	bool ClaimsHit(const FHitResult& Hit) const override;
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override;
	void OnRelease(int32 InteractionID) override;
	void OnMouseWheel(float Amount, int32 InteractionID) override;
	bool IsPressed() const { return PressedPointers.Num() > 0; }
	// Queues the HTML and loads it once the widget is ready.
	void LoadHTML(const FString& Html);
	void ShowPanel(bool bShow);
	void ExecuteJavascript(const FString& Script);
	// The browser's raster scale, the widget's draw size and its collision.
	void SetWidgetComponentsSize(FVector2D DrawSize, float RasterScale);

	UWidgetComponent* GetWidgetComponent() const { return WidgetComponent; }
	UVornicWebBrowser* GetBrowser() const;
	bool IsHeadUp() const { return bHeadUp; }

	UPROPERTY()
	UWidgetComponent* WidgetComponent = nullptr;
	UPROPERTY()
	UVornicInteractivePanelWidget* PanelWidget = nullptr;

private:
	void ApplyHeadUpSettings();
	void LoadPendingHtml();

	TWeakObjectPtr<AVornicInteractivePanelNode> OwnerNode;
	// Interaction ids whose press began on the page and is not released yet.
	TSet<int32> PressedPointers;

	FString PendingHtml;
	bool bHasPendingHtml = false;
	bool bHeadUp = false;
};
