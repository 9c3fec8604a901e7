// An in-world list of the scene's scene states under a title: a user picks an entry to apply that
// state for everyone. The node spawns and places its panel, prepares the list once the scene is
// loaded (order, truncation, padding, page size, colours) and hands it to the panel's widget.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSceneStateListerNode.generated.h"

class AVornicSceneStateListerGUIActor;
class UVornicSceneStateListerWidget;

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneStateListerNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicSceneStateListerNode();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	// Spawns, attaches, shows and places the panel.
	void BeginPlay() override;
	int32 GetEntityType() const override { return 12; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/SceneStateLister"); }
	void HideGUIActor() override;
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	// Prepares the list for the widget.
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;

	UFUNCTION(NetMulticast, Reliable)
	void Multicast_FixWidget();
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_FixTransform(FVector InScale3D);

	void SetTitle(const FString& InTitle) { Title = InTitle; }
	void SetTitleFontColor(const FLinearColor& Color) { TitleFontColor = Color; }
	void SetMaxStringLength(int32 Length) { MaxStringLength = Length; }
	void SetSceneStatesPerPage(int32 Count) { SceneStatesPerPage = Count; }
	void SetIsMaxStringLengthEnabled(bool b) { bIsMaxStringLengthEnabled = b; }
	void SetIsListBackgroundEnabled(bool b) { bIsListBackgroundColorEnabled = b; }
	void SetListBackgroundColor(const FLinearColor& Color) { ListBackgroundColor = Color; }
	void SetSceneStateFontColor(const FLinearColor& Color) { SceneStateFontColor = Color; }

	// Places the panel flat on the node and sizes its page to the node's aspect.
	void FixSceneStateListerTransform();
	UVornicSceneStateListerWidget* GetWidget() const;

	UPROPERTY()
	AVornicSceneStateListerGUIActor* SceneStateListerGUIActor = nullptr;
	FTransform LastNodeTransform = FTransform::Identity;
	UPROPERTY(Replicated)
	FString Title;
	UPROPERTY(Replicated)
	int32 MaxStringLength = 0;
	UPROPERTY(Replicated)
	int32 SceneStatesPerPage = 0;
	UPROPERTY(Replicated)
	bool bIsMaxStringLengthEnabled = false;
	UPROPERTY(Replicated)
	bool bIsListBackgroundColorEnabled = false;
	UPROPERTY(Replicated)
	FLinearColor TitleFontColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	UPROPERTY(Replicated)
	FLinearColor ListBackgroundColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	UPROPERTY(Replicated)
	FLinearColor SceneStateFontColor = FLinearColor(0.f, 0.f, 0.f, 0.f);
	UPROPERTY(Replicated)
	FVector CopiedScale3D = FVector::ZeroVector;

private:
	void FollowNodeVisibility();
};
