// A quiz node: an in-world panel that runs the document's quiz or survey. The node owns the panel,
// lays it in its own XY plane at its own size, keeps it there while it moves, shows and hides it
// with itself, and publishes the quiz's notices (submitted, before and after each question).
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicQuizNode.generated.h"

class AVornicQuizGUIActor;
class UFont;
class UVornicQuestion;
class UVornicQuestionList;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FQuizSubmittedDelegate);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FQuizQuestionEventDelegate, UVornicQuestion*, Question);

UCLASS()
class VORNICRIZIZIRI_API AVornicQuizNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicQuizNode();

	// Broadcast when the quiz is submitted.
	UPROPERTY()
	FQuizSubmittedDelegate OnQuizSubmitted;
	// Broadcast by the quiz widget right after the question's own notice: the question shown, and
	// the question left through Next or Back.
	UPROPERTY()
	FQuizQuestionEventDelegate OnQuizPreQuestion;
	UPROPERTY()
	FQuizQuestionEventDelegate OnQuizPostQuestion;
	// The mark of the quiz just finished, in per cent; the quiz widget stores it before FinishQuiz.
	UPROPERTY()
	double FinalMark = 0.0;
	// The node's root transform at the last placement of the panel.
	FTransform LastNodeTransform = FTransform::Identity;
	// The panel; none before begin-play and none on a dedicated server.
	UPROPERTY()
	AVornicQuizGUIActor* QuizGUIActor = nullptr;
	// The quiz, owned by the node.
	UPROPERTY()
	UVornicQuestionList* QuizData = nullptr;
	// The document's panel width and height: wider than high gives two answer columns.
	UPROPERTY()
	FVector2f PanelSize = FVector2f::ZeroVector;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	int32 GetEntityType() const override { return 28; }
	void HideGUIActor() override;
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Quiz"); }
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	// Hidden where quizzes do not run; the panel gets the final quiz data.
	void FinalizeLoad() override;

	// Scene logic opens the quiz: the node and its subtree are shown and the panel opened. Only
	// where evaluation is enabled (standalone, no relay room); elsewhere nothing happens.
	UFUNCTION(BlueprintCallable)
	void ActivateQuiz();
	// Whether ActivateQuiz opened the quiz (it does nothing where evaluation is disabled).
	bool IsQuizActivated() const { return bQuizActivated; }
	// Submits the quiz: broadcasts OnQuizSubmitted.
	UFUNCTION(BlueprintCallable)
	void FinishQuiz();
	// The question whose id equals the text (ignoring case), or null.
	UVornicQuestion* GetQuestion(const FString& Id) const;
	// The scene font for the quiz's texts, passed to the panel's widget.
	UFUNCTION(BlueprintCallable)
	void SetFont(UFont* Font);

	// Lays the panel in the node's XY plane facing along the node's Z axis, sized to the node's X
	// and Y scale, drawn 1000 pixels along its longer side.
	void FixQuizTransform();
	// Whether two transforms differ beyond 1e-4 in translation, rotation (either quaternion sign)
	// or scale.
	static bool TransformsDiffer(const FTransform& A, const FTransform& B);

private:
	bool bQuizActivated = false;
	// Whether the world's feature manager lets quizzes run; Fallback without one.
	bool IsEvaluationEnabled(bool bFallback) const;
	void RefreshPanelVisibility();
	void FollowNodeIfMoved();
};
