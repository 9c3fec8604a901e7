// The in-world panel of a scene-state lister node and its list widget. The node spawns the panel on
// its machine, attached to itself; the widget pages through the listed scene states.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicSceneStateListerGUIActor.generated.h"

class AVornicSceneState;
class AVornicSceneStateListerGUIActor;
class AVornicTransformNode;
class UWidgetComponent;

// The list as the panel shows it: the title, colours, the names of one page of states and the
// states themselves in listed order.
UCLASS()
class VORNICRIZIZIRI_API UVornicSceneStateListerWidget : public UObject
{
	GENERATED_BODY()

public:
	void SetSceneStateListerOwner(TWeakObjectPtr<AVornicSceneStateListerGUIActor> Panel) { Owner = Panel; }
	// Rebuilds the shown page from the fields: the names from OldStartIndex to OldEndIndex.
	void FixWidget();
	// The widget's construct event.
	void NativeConstruct() { ++NumConstructs; }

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
class VORNICRIZIZIRI_API AVornicSceneStateListerGUIActor : public AActor
{
	GENERATED_BODY()

public:
	AVornicSceneStateListerGUIActor();

	void SetSceneStateListerOwner(AVornicTransformNode* Node) { OwnerNode = Node; }
	AVornicTransformNode* GetSceneStateListerOwner() const { return OwnerNode.Get(); }
	UVornicSceneStateListerWidget* GetSceneStateListerWidget() const { return SceneStateListerWidget; }
	// Shows (construct, visible) or hides the list and its widget component.
	void ShowSceneStateLister(bool bShow);
	bool IsSceneStateListerShown() const { return bShown; }

	UPROPERTY()
	UWidgetComponent* SceneStateListerWidgetComponent = nullptr;
	UPROPERTY()
	UVornicSceneStateListerWidget* SceneStateListerWidget = nullptr;

private:
	TWeakObjectPtr<AVornicTransformNode> OwnerNode;
	bool bShown = false;
};
