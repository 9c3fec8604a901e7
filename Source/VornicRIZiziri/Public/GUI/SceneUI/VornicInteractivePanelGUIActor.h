// The panel actor of an interactive panel node: its widget component shows the panel widget, whose
// browser holds the node's page. The node spawns it on its own machine (never on a dedicated server),
// attaches it to itself and keeps its transform and pixel size in step.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "GameFramework/Actor.h"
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

UCLASS()
class VORNICRIZIZIRI_API AVornicInteractivePanelGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicInteractivePanelGUIActor();

	// First call: makes the panel widget, binds the node's page bridge to its browser, queues the
	// HTML (when not empty), forwards page loads to the node and configures the widget component.
	// Every call with bInMask applies the head-up settings. Nothing on a dedicated server.
	void Init(AVornicInteractivePanelNode* Node, bool bInMask, const FString& Html);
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

	FString PendingHtml;
	bool bHasPendingHtml = false;
	bool bHeadUp = false;
};
