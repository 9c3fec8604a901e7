// A flat web page in the scene: a browser panel on the node that shows an address or an HTML text,
// with an optional address bar and a bridge between the page and the scene. The machine with
// authority spawns the panel and replicates it with the node's page and visibility.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicWebBrowserGUIActor.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicWebBrowserNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicWebBrowserNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicWebBrowserNode();

	int32 GetEntityType() const override { return 9; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/WebBrowser"); }
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	void HideGUIActor() override;
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// Hands the page and the address-bar flag to the panel, lets the bridge take its snapshot and
	// finalises the node (once).
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;

	// A new address (the HTML is emptied) or a new HTML text (the address is kept).
	UFUNCTION(BlueprintCallable)
	void SetURL(FString Address);
	UFUNCTION(BlueprintCallable)
	void SetHTML(FString Text);
	void SetShowURL(bool bShow) { bShowURL = bShow; }
	void SetBrowserSize(FVector2D Size) { BrowserSize = Size; }
	FVector2D GetBrowserSize() const { return BrowserSize; }

	UFUNCTION()
	void OnRep_CorrectWidget();
	UFUNCTION()
	void OnRep_BrowserURL();
	UFUNCTION()
	void OnRep_BrowserHTML();
	UFUNCTION()
	void OnRep_BrowserVisibility();
	// Runs a script in the panel's page.
	void RunPageScript(const FString& Script);
	// The node panel placement with the page raster.
	void FixWebBrowserTransform();

	UPROPERTY(ReplicatedUsing = OnRep_CorrectWidget)
	AVornicWebBrowserGUIActor* WebBrowserGUIActor = nullptr;
	UPROPERTY()
	UVornicWebPageBridgeComponent* PageBridge = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_BrowserURL)
	FString URL;
	UPROPERTY(ReplicatedUsing = OnRep_BrowserHTML)
	FString HTML;
	UPROPERTY(Replicated)
	bool bShowURL = false;
	// The panel's visibility as the authority last applied it; visible like a new node, so that a
	// hidden panel reaches a late joiner as a change.
	UPROPERTY(ReplicatedUsing = OnRep_BrowserVisibility)
	bool bBrowserVisibility = true;

private:
	bool HasLivePanel() const;
	void PushPage();
	// Places the panel again when the node moved since the last placement.
	void PlaceIfMoved();

	FTransform PlacedTransform = FTransform::Identity;
	FVornicPageRaster PageRaster;
	FVector2D BrowserSize = FVector2D::ZeroVector;
};
