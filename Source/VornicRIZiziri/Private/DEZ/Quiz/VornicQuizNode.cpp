/*
 * Places a quiz panel on a scene node and keeps its position, size and visibility in step with
 * that node. BeginPlay spawns the panel actor except on a dedicated server, so the other methods
 * check for it before use. FinalizeLoad hands the quiz data to the panel, and ActivateQuiz makes
 * node and panel visible. Changes of visibility and the tick both lead to FollowNodeIfMoved, which
 * calls FixQuizTransform only when the node has left the transform stored last.
 */
#include "DEZ/Quiz/VornicQuizNode.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/WidgetComponent.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "Engine/World.h"
#include "GUI/Quiz/VornicQuizGUIActor.h"
#include "GUI/Quiz/VornicQuizWidget.h"
#include "Managers/VornicFeatureManager.h"
#include "Math/ScaleMatrix.h"
#include "System/VornicViewerGameState.h"

namespace VornicQuizNodePlacement
{
	constexpr float PanelScale = 0.001f;
	constexpr float PanelPixels = 1000.0f;
	constexpr float Tolerance = 1e-4f;

	bool NearlyEqual(const FVector& A, const FVector& B)
	{
		return FMath::Abs(A.X - B.X) <= Tolerance && FMath::Abs(A.Y - B.Y) <= Tolerance && FMath::Abs(A.Z - B.Z) <= Tolerance;
	}

	bool NearlyEqual(const FQuat& A, const FQuat& B)
	{
		return FMath::Abs(A.X - B.X) <= Tolerance && FMath::Abs(A.Y - B.Y) <= Tolerance && FMath::Abs(A.Z - B.Z) <= Tolerance
			&& FMath::Abs(A.W - B.W) <= Tolerance;
	}
}

AVornicQuizNode::AVornicQuizNode()
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
	// This late tick group lets the panel follow movement made earlier in the same frame.
	PrimaryActorTick.TickGroup = TG_PostUpdateWork;
}

// The fallback answers when no valid feature manager can be reached, so each caller chooses what
// that case means.
bool AVornicQuizNode::IsEvaluationEnabled(bool bFallback) const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = State ? State->VornicFeatureManagerInstance : nullptr;
	return IsValid(Features) ? Features->IsEvaluationEnabled() : bFallback;
}

void AVornicQuizNode::BeginPlay()
{
	Super::BeginPlay();
	if (GetNetMode() == NM_DedicatedServer)
	{
		return;
	}
	UWorld* World = GetWorld();
	FActorSpawnParameters Params;
	Params.Owner = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	QuizGUIActor = World ? World->SpawnActor<AVornicQuizGUIActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params) : nullptr;
	if (!QuizGUIActor)
	{
		return;
	}
	if (USceneComponent* PanelRoot = QuizGUIActor->GetRootComponent())
	{
		PanelRoot->SetRelativeScale3D(FVector(VornicQuizNodePlacement::PanelScale));
		PanelRoot->SetRelativeLocation(FVector::ZeroVector);
		PanelRoot->SetRelativeRotation(FRotator::ZeroRotator);
		if (const USceneComponent* NodeRoot = GetRootComponent())
		{
			// A panel made static here is switched to movable for a moment in FixQuizTransform
			// whenever it has to be placed.
			PanelRoot->SetMobility(NodeRoot->Mobility);
		}
	}
	QuizGUIActor->SetQuizOwner(this);
	if (UVornicQuizWidget* Widget = QuizGUIActor->GetQuizWidget())
	{
		Widget->SetQuizOwner(QuizGUIActor);
	}
	QuizGUIActor->ShowQuiz(true);
	// The node stays hidden until ActivateQuiz. This call comes after the spawn because it also
	// refreshes the panel's visibility.
	SetVisibility(false, true);
	// Called directly, since FollowNodeIfMoved does nothing for a node whose transform happens to
	// equal the initial LastNodeTransform.
	FixQuizTransform();
}

void AVornicQuizNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (GetNetMode() != NM_DedicatedServer && IsValid(QuizGUIActor))
	{
		QuizGUIActor->Destroy();
	}
	QuizGUIActor = nullptr;
}

void AVornicQuizNode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// A node hidden by its own flag catches up the next time its visibility is set.
	if (IsVisible(false))
	{
		FollowNodeIfMoved();
	}
}

void AVornicQuizNode::HideGUIActor()
{
	Super::HideGUIActor();
	if (IsValid(QuizGUIActor))
	{
		QuizGUIActor->SetActorHiddenInGame(true);
	}
}

void AVornicQuizNode::SetVisibility(bool bVisible, bool bPropagate)
{
	Super::SetVisibility(bVisible, bPropagate);
	RefreshPanelVisibility();
	FollowNodeIfMoved();
}

void AVornicQuizNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	RefreshPanelVisibility();
	FollowNodeIfMoved();
}

// The panel shows only while the node's root is visible and evaluation is enabled. A missing
// feature manager counts as enabled here, unlike in FinalizeLoad and ActivateQuiz, where that
// holds only in a standalone world.
void AVornicQuizNode::RefreshPanelVisibility()
{
	if (GetNetMode() == NM_DedicatedServer || !IsValid(QuizGUIActor))
	{
		return;
	}
	USceneComponent* PanelRoot = QuizGUIActor->GetRootComponent();
	const USceneComponent* NodeRoot = GetRootComponent();
	if (PanelRoot && NodeRoot)
	{
		PanelRoot->SetVisibility(NodeRoot->IsVisible() && IsEvaluationEnabled(true), false);
	}
}

void AVornicQuizNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	if (!IsEvaluationEnabled(GetNetMode() == NM_Standalone))
	{
		SetVisibility(false, true);
	}
	if (GetNetMode() != NM_DedicatedServer && IsValid(QuizGUIActor))
	{
		QuizGUIActor->SetQuizData(QuizData);
	}
}

void AVornicQuizNode::ActivateQuiz()
{
	// Without a feature manager only a standalone world runs quizzes.
	if (!IsEvaluationEnabled(GetNetMode() == NM_Standalone))
	{
		return;
	}
	SetVisibility(true, true);
	if (GetNetMode() != NM_DedicatedServer && IsValid(QuizGUIActor))
	{
		QuizGUIActor->ShowQuiz(true);
	}
	bQuizActivated = true;
}

void AVornicQuizNode::FinishQuiz()
{
	OnQuizSubmitted.Broadcast();
}

// Compares ids without regard to case. An entry whose question is not valid is passed over and the
// search goes on; null means that nothing matched or that there is no quiz data.
UVornicQuestion* AVornicQuizNode::GetQuestion(const FString& Id) const
{
	if (!IsValid(QuizData))
	{
		return nullptr;
	}
	for (const TPair<FString, UVornicQuestion*>& Entry : QuizData->Questions)
	{
		if (Entry.Key.Equals(Id, ESearchCase::IgnoreCase) && IsValid(Entry.Value))
		{
			return Entry.Value;
		}
	}
	return nullptr;
}

void AVornicQuizNode::SetFont(UFont* Font)
{
	if (UVornicQuizWidget* Widget = IsValid(QuizGUIActor) ? QuizGUIActor->GetQuizWidget() : nullptr)
	{
		Widget->SetFont(Font);
	}
}

bool AVornicQuizNode::TransformsDiffer(const FTransform& A, const FTransform& B)
{
	using namespace VornicQuizNodePlacement;
	const FQuat RotA = A.GetRotation();
	const FQuat RotB = B.GetRotation();
	// A quaternion and its negation describe the same rotation: (0, 0, 0, 1) and (0, 0, 0, -1)
	// must not count as a move.
	const bool bSameRotation = NearlyEqual(RotA, RotB) || NearlyEqual(RotA, FQuat(-RotB.X, -RotB.Y, -RotB.Z, -RotB.W));
	return !(NearlyEqual(A.GetTranslation(), B.GetTranslation()) && bSameRotation && NearlyEqual(A.GetScale3D(), B.GetScale3D()));
}

void AVornicQuizNode::FollowNodeIfMoved()
{
	const USceneComponent* NodeRoot = GetRootComponent();
	if (NodeRoot && IsValid(QuizGUIActor) && TransformsDiffer(NodeRoot->GetComponentTransform(), LastNodeTransform))
	{
		FixQuizTransform();
	}
}

void AVornicQuizNode::FixQuizTransform()
{
	using namespace VornicQuizNodePlacement;
	USceneComponent* NodeRoot = GetRootComponent();
	USceneComponent* PanelRoot = IsValid(QuizGUIActor) ? QuizGUIActor->GetRootComponent() : nullptr;
	if (GetNetMode() == NM_DedicatedServer || !NodeRoot || !PanelRoot)
	{
		return;
	}
	// A component that is not movable cannot be placed at run time, so its mobility is lifted
	// until the transform and scale are set.
	const bool bWasStatic = !PanelRoot->IsMovable();
	if (bWasStatic)
	{
		PanelRoot->SetMobility(EComponentMobility::Movable);
	}
	// The panel's X axis (its facing) goes onto the node's Z axis, its Y onto X and its Z onto Y.
	const FMatrix Node = NodeRoot->GetComponentTransform().ToMatrixWithScale();
	const FMatrix Facing(FVector(0, 0, 1), FVector(1, 0, 0), FVector(0, 1, 0), FVector::ZeroVector);
	// Matrices apply from left to right here: the panel is scaled first, then turned, then carried
	// along by the node.
	const FMatrix Panel = FScaleMatrix(double(PanelScale)) * Facing * Node;
	PanelRoot->SetWorldTransform(FTransform(Panel));
	// FollowNodeIfMoved compares against this value, so it has to be stored at each placement or
	// the panel would be placed again on each tick.
	LastNodeTransform = NodeRoot->GetComponentTransform();

	if (UWidgetComponent* Widget = QuizGUIActor->QuizWidgetComponent)
	{
		const FVector World = PanelRoot->GetComponentScale();
		const double Sy = World.Y;
		const double Sz = World.Z;
		double W = PanelPixels;
		double H = PanelPixels;
		// Near zero or negative scales give no usable ratio, so the draw size stays square.
		if (Sy >= 1e-8f && Sz >= 1e-8f)
		{
			// The longer side keeps 1000 pixels and the other shrinks in proportion. Scales of
			// 0.002 and 0.001 for Y and Z give 1000 by 500 pixels.
			if (Sy > Sz)
			{
				H = FMath::FloorToDouble(PanelPixels * Sz / Sy);
			}
			else
			{
				W = FMath::FloorToDouble(PanelPixels * Sy / Sz);
			}
		}
		// A very thin panel keeps one pixel, so its scale stays finite.
		W = FMath::Max(W, 1.0);
		H = FMath::Max(H, 1.0);
		const FVector2D Current = Widget->GetDrawSize();
		if (FMath::Abs(Current.X - W) > Tolerance || FMath::Abs(Current.Y - H) > Tolerance)
		{
			Widget->SetDrawSize(FVector2D(W, H));
		}
		// Divides the pixel count back out so that the panel keeps its world size. In the example
		// of 1000 by 500 pixels, both Y and Z become 0.002, which makes the pixels square.
		PanelRoot->SetWorldScale3D(FVector(1.0, Sy / (W * PanelScale), Sz / (H * PanelScale)));
	}
	// The panel goes back to the mobility it had; the node keeps its own, so that a movable node
	// can still move.
	if (bWasStatic)
	{
		PanelRoot->SetMobility(EComponentMobility::Static);
	}
}
