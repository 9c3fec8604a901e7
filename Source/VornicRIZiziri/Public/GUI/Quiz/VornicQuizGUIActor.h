// The in-world panel of a quiz node: a widget component showing the quiz widget over the node, and
// the pointers of the user's character turned into widget interaction on it (hover, press, release,
// wheel, and a gaze dwell that presses after two seconds on one element).
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicUserWidget.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicQuizGUIActor.generated.h"

class AVornicTransformNode;
class UMaterialInterface;
class UPrimitiveComponent;
class UVornicQuestionList;
class UVornicQuizWidget;
class UWidget;
class UWidgetComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicQuizGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicQuizGUIActor();

	void BeginPlay() override;
	void Tick(float DeltaSeconds) override;

	// The quiz widget the component shows (cached on first use); null on a dedicated server.
	UVornicQuizWidget* GetQuizWidget();
	void SetQuizData(UVornicQuestionList* List);
	// Stores the owner node, places the panel over it and gives the actor a scale of 0.15.
	void SetQuizOwner(AVornicTransformNode* Node);
	// Lifts the panel over the owner node's box by the node's height and three quarters of its own.
	void SetInitialLocation(AVornicTransformNode* Node);
	void ShowQuiz(bool bShow);

	UFUNCTION()
	void ToggleView(UVornicUserWidget* Widget, FVornicEventData EventData);
	UFUNCTION()
	void SelfDestroy();
	UFUNCTION()
	void HandleOnClickfromBrowser(const FString& Message);

	bool OnGUIHit(const FHitResult& Hit, int32 PointerIndex) override;
	void EndGUIHit(int32 PointerIndex) override;
	void OnPress(int32 PointerIndex) override;
	void OnRelease(int32 PointerIndex) override;
	void OnMouseWheel(float Delta, int32 PointerIndex) override;
	// The gaze dwell: 0.5 per second on one element, shared by every quiz panel of the process.
	float GetInteractionProgress(float DeltaSeconds) override;

	// For each pointer over the panel, the component its last hit reported.
	TMap<int32, TWeakObjectPtr<UPrimitiveComponent>> HitComponents;
	UPROPERTY()
	UVornicQuizWidget* QuizWidget = nullptr;
	UPROPERTY()
	UWidgetComponent* QuizWidgetComponent = nullptr;
	UPROPERTY()
	AVornicTransformNode* OwnerNode = nullptr;
	bool bQuizShown = false;
	UPROPERTY()
	UMaterialInterface* WidgetMaterial = nullptr;
	TWeakObjectPtr<UWidgetComponent> HoveredWidgetComponent;

	// The dwell state shared by every quiz panel; tests reset it between cases.
	static void ResetDwell();

private:
	// Whether the pointer's last hit was on this panel's component.
	bool IsPointerOnPanel(int32 PointerIndex) const;
};
