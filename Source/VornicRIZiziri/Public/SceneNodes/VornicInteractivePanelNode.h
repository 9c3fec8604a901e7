// The scene node of an interactive web panel: a page authored with the scene, shown on a flat panel
// in the world, or over the whole view when the node belongs to a user's head-up mask. The node
// owns the page and its bridge to the scene, spawns the panel actor that shows it on this machine,
// prepares the page the panel loads, and keeps the panel's transform and pixel size in step.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicInteractivePanelNode.generated.h"

class AVornicInteractivePanelGUIActor;
class UCameraComponent;
class UVornicWebPageBridgeComponent;

// How a head-up panel is stretched over the view; empty when it is not.
struct VORNICRIZIZIRI_API FVornicHUDFit
{
	TWeakObjectPtr<UCameraComponent> Camera;
	FIntPoint ViewportSize = FIntPoint(0, 0);
	float FOV = 0.f;

	bool IsEmpty() const;
	bool operator==(const FVornicHUDFit& Other) const;
	bool operator!=(const FVornicHUDFit& Other) const { return !(*this == Other); }
};

UCLASS()
class VORNICRIZIZIRI_API AVornicInteractivePanelNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicInteractivePanelNode();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaTime) override;
	int32 GetEntityType() const override { return 10; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/InteractivePanel"); }
	void HideGUIActor() override;
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	AVornicTransformNode* CreateNodeType() override;
	// Shows the panel and hands it the final page once per node life.
	void FinalizeLoad() override;

	// Runs a script in the panel's page (nothing without a panel).
	void RunPageScript(const FString& Script);
	// The panel's page loaded.
	void HandlePageLoaded();

	// The page the panel loads: the authored page without local style sheets and scripts (the
	// panel cannot reach files), with the bridge, a transparent background, the hit-map report and
	// the in-page video hand-over injected into its head.
	FString BuildFinalHtml() const;
	// The fit over the whole view for a head-up panel under the view's camera; empty otherwise.
	FVornicHUDFit CurrentHUDFit() const;
	// Places the panel on the node (or over the view), then sizes its page for its look on screen.
	void FixPanelTransform();
	// Some ancestor node is a user's head-up mask.
	bool IsInMask() const;

	UPROPERTY()
	FString Html;
	// The document's width and height of the panel (kept and written back; the node's scale sizes it).
	UPROPERTY()
	FVector2D PanelSize = FVector2D(1.0, 1.0);
	UPROPERTY()
	UVornicWebPageBridgeComponent* PageBridge = nullptr;
	UPROPERTY()
	AVornicInteractivePanelGUIActor* PanelGUIActor = nullptr;
	FVector LastNodeScale = FVector(-1.0, -1.0, -1.0);
	FVornicHUDFit LastHUDFit;
	FVornicPageRaster Raster;
	bool bHtmlLoaded = false;

private:
	void EnsureGUIActor();
	bool NodeScaleChanged() const;
	// The panel shows as the node's root does, refitted when the node's scale changed.
	void FollowNodeVisibility();
};
