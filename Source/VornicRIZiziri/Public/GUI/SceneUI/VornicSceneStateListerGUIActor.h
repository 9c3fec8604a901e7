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
class UVornicSceneStateListerWidget;
class AVornicTransformNode;
class UWidgetComponent;

// One row button's click: applies its one-based row of the list it belongs to.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneStateRowClick : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void OnClicked();

	TWeakObjectPtr<UVornicSceneStateListerWidget> List;
	int32 RowNumber = 0;
};

// The list as the panel shows it: the title, colours, the names of one page of states and the
// states themselves in listed order (the layout "/Game/VornicGUI/VornicSceneStateListerUI").
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneStateListerWidget : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	void SetSceneStateListerOwner(TWeakObjectPtr<AVornicSceneStateListerGUIActor> Panel) { Owner = Panel; }
	AVornicSceneStateListerGUIActor* GetSceneStateListerOwner() const { return Owner.Get(); }
	// Rebuilds the shown page from the fields: the names from OldStartIndex to OldEndIndex, as row
	// buttons of the layout's list under its title, and the two page buttons.
	void FixWidget();
	// Compute the page starting at StartIndex, towards the start or the end of the list; the last
	// page always shows the last SceneStatesPerPage rows. The result is the shown page.
	UFUNCTION(BlueprintCallable)
	void PageUp(int32 StartIndex);
	UFUNCTION(BlueprintCallable)
	void PageDown(int32 StartIndex);
	// Applies the state of a one-based row for everybody: on the server, and in a room to its peers.
	UFUNCTION(BlueprintCallable)
	void ApplySceneState(int32 RowNumber);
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

	// The click handlers of the shown rows.
	UPROPERTY()
	TArray<UVornicSceneStateRowClick*> RowClicks;

	// What the panel draws after the last FixWidget.
	TArray<FString> ShownNames;
	int32 NumFixes = 0;
	int32 NumConstructs = 0;

private:
	// The page buttons step by a page from the page shown; a row button applies its row.
	UFUNCTION()
	void OnPageUpClicked();
	UFUNCTION()
	void OnPageDownClicked();
	// Keeps the page a computed start gives: the last page ends on the last row.
	void ClampPage();
	void ShowComputedPage();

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
