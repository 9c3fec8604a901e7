// The in-world panel of a scene-state lister node and its list widget. The node spawns the panel on
// its machine, attached to itself; the widget pages through the listed scene states.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSceneStateListerGUIActor.generated.h"

class AVornicSceneState;
class AVornicSceneStateListerGUIActor;
class AVornicTransformNode;
class UWidgetComponent;

// The list as the panel shows it: the title, colours, the names of one page of states and the
// states themselves in listed order (the layout "/Game/VornicGUI/VornicSceneStateListerUI").
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneStateListerWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	void SetSceneStateListerOwner(TWeakObjectPtr<AVornicSceneStateListerGUIActor> Panel) { Owner = Panel; }
	AVornicSceneStateListerGUIActor* GetSceneStateListerOwner() const { return Owner.Get(); }
	// Rebuilds the shown page from the fields: the names from OldStartIndex to OldEndIndex, as rows
	// of the layout's list under its title.
	void FixWidget();
	void NativeConstruct() override;
	void NativeDestruct() override;
	void OnHitStart() {}
	void OnHitEnd() {}

	UPROPERTY()
	FString NewTitle;
	UPROPERTY()
	FLinearColor NewTitleColor = FLinearColor::Black;
	UPROPERTY()
	FLinearColor ListBackgroundColor = FLinearColor::Black;
	UPROPERTY()
	FLinearColor SceneStateFontColor = FLinearColor::Black;
	UPROPERTY()
	TArray<FString> SceneStatesNames;
	UPROPERTY()
	int32 OldStartIndex = 0;
	UPROPERTY()
	int32 OldEndIndex = 0;
	UPROPERTY()
	int32 NewStartIndex = 0;
	UPROPERTY()
	int32 NewEndIndex = 0;
	UPROPERTY()
	int32 SceneStatesPerPage = 0;
	UPROPERTY()
	float TopBottomPadding = 0.f;
	UPROPERTY()
	TArray<AVornicSceneState*> SortedSceneStates;

	// What the panel draws after the last FixWidget.
	TArray<FString> ShownNames;
	int32 NumFixes = 0;
	int32 NumConstructs = 0;

private:
	TWeakObjectPtr<AVornicSceneStateListerGUIActor> Owner;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneStateListerGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicSceneStateListerGUIActor();

	// Registers, counts as active until its end of play, and sets the page up in masked sRGB.
	void BeginPlay() override;

	void SetSceneStateListerOwner(AVornicTransformNode* Node) { OwnerNode = Node; }
	AVornicTransformNode* GetSceneStateListerOwner() const { return OwnerNode.Get(); }
	// The component's page when it is a lister widget.
	UVornicSceneStateListerWidget* GetSceneStateListerWidget() const;
	// Shows (construct, visible) or hides (destruct) the list; hiding leaves the component to the
	// node, which hides the panel with its own visibility.
	void ShowSceneStateLister(bool bShow);
	bool IsSceneStateListerShown() const { return bShown; }

	// A pointer on a row of the page hovers it; the click goes to the page at release.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	void EndGUIHit(int32 InteractionID) override { EndRecordedPointer(InteractionID); }
	void OnRelease(int32 InteractionID) override;

	UPROPERTY()
	UWidgetComponent* SceneStateListerWidgetComponent = nullptr;
	UPROPERTY()
	UVornicSceneStateListerWidget* SceneStateListerWidget = nullptr;

private:
	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShown = false;
};
