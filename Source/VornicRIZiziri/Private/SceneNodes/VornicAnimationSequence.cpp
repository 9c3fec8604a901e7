#include "SceneNodes/VornicAnimationSequence.h"
#include "Managers/VornicCollabSceneSession.h"

#include "Data/VornicData.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

uint64 GSequenceApplyClock = 0;
int64 AVornicAnimationSequence::LastRoomStartOrder = 0;

namespace
{
constexpr float FrameTolerance = 1e-8f;
}

AVornicAnimationSequence::AVornicAnimationSequence()
{
	PrimaryActorTick.bCanEverTick = true;
	bReplicates = true;
}

void AVornicAnimationSequence::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	AActor::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicAnimationSequence, bPlaying);
}

void AVornicAnimationSequence::SetFullRange(int32 Start, int32 End)
{
	FullRangeStart = FMath::Min(Start, End);
	FullRangeEnd = FMath::Max(Start, End);
	PlayRangeStart = float(FullRangeStart);
	PlayRangeEnd = float(FullRangeEnd);
}

void AVornicAnimationSequence::SetPlayRange(float Start, float End)
{
	if (!HasAuthority())
	{
		return;
	}
	SetPlayRangeStartFrame(Start);
	SetPlayRangeEndFrame(End);
}

void AVornicAnimationSequence::SetPlayRangeStartFrame(float Start)
{
	const float Clamped = FMath::Clamp(Start, 0.0f, float(FullRangeEnd));
	if (Clamped != PlayRangeStart)
	{
		PlayRangeStart = Clamped;
		OnPlayRangeStartChanged.Broadcast(double(Clamped));
	}
}

void AVornicAnimationSequence::SetPlayRangeEndFrame(float End)
{
	const float Clamped = FMath::Clamp(End, float(FullRangeStart), float(FullRangeEnd));
	if (Clamped != PlayRangeEnd)
	{
		PlayRangeEnd = Clamped;
		OnPlayRangeEndChanged.Broadcast(double(Clamped));
	}
}

void AVornicAnimationSequence::SetIsLooping(bool bLoop)
{
	if (HasAuthority())
	{
		RepProperties.bLooping = bLoop;
	}
}

void AVornicAnimationSequence::SetIsSwinging(bool bSwing)
{
	if (HasAuthority())
	{
		RepProperties.bSwinging = bSwing;
	}
}

void AVornicAnimationSequence::SetPlayRate(float Rate)
{
	if (HasAuthority())
	{
		const float Absolute = FMath::Abs(Rate);
		RepProperties.PlayRate = Absolute > FrameTolerance ? Absolute : 1.0f;
	}
}

void AVornicAnimationSequence::Seek(float Frame)
{
	if (HasAuthority())
	{
		Multicast_Seek(Frame);
	}
}

void AVornicAnimationSequence::Multicast_Seek_Implementation(float Frame)
{
	Seek_Internal(Frame);
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("seqs"), UVornicRoomClock::Key(GetEntityGuid()));
}

void AVornicAnimationSequence::Seek_Internal(float Frame)
{
	CurrentFrameAsFloat = Frame;
	bApplied = true;
	ApplyStamp = ++GSequenceApplyClock;
	if (UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		const int32 WholeFrame = FMath::FloorToInt(Frame + 0.5f);
		for (const auto& Pair : TransformKeyFrames)
		{
			const TSharedPtr<FVornicTransform> Record = Data->GetVornicObjectEntity<FVornicTransform>(Pair.Key);
			FMatrix Matrix;
			if (Record && GetMatrixValueForTransformAtFrame(Pair.Key, WholeFrame, Matrix))
			{
				Record->SetTransform(Matrix, true, false, false);
			}
		}
	}
	OnFrameChanged.Broadcast(double(Frame));
}

void AVornicAnimationSequence::AnimateToFrame_Internal(float Frame)
{
	Seek_Internal(Frame);
	// A turn, wrap or end changes the play state a late joiner takes from the host; the frames in
	// between follow from that state and are not noted.
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("seqs"), UVornicRoomClock::Key(GetEntityGuid()));
}

void AVornicAnimationSequence::StartPlaying(bool bReverse)
{
	RepProperties.bReversePlayback = bReverse;
	SwingTurnsLeft = 1;
	if (RepProperties.PlayRate != 0.0f)
	{
		++PlayCount;
		RunCount = PlayCount;
		StartOrder = ++LastRoomStartOrder;
	}
	bPlaying = true;
	UVornicCollabSceneSession::ForwardTouch(this, TEXT("seqs"), UVornicRoomClock::Key(GetEntityGuid()));
}

void AVornicAnimationSequence::Play()
{
	if (!HasAuthority())
	{
		return;
	}
	const float Lower = FMath::Min(PlayRangeStart, PlayRangeEnd);
	const float Upper = FMath::Max(PlayRangeStart, PlayRangeEnd);
	if (FMath::Abs(CurrentFrameAsFloat - Upper) <= FrameTolerance)
	{
		Seek(Lower);
	}
	StartPlaying(false);
}

void AVornicAnimationSequence::PlayFromStart()
{
	if (!HasAuthority())
	{
		return;
	}
	Seek(PlayRangeStart == 0.0f ? FrameTolerance : PlayRangeStart);
	const float Lower = FMath::Min(PlayRangeStart, PlayRangeEnd);
	const float Upper = FMath::Max(PlayRangeStart, PlayRangeEnd);
	if (FMath::Abs(CurrentFrameAsFloat - Upper) <= FrameTolerance)
	{
		Seek(Lower);
	}
	StartPlaying(false);
}

void AVornicAnimationSequence::Continue()
{
	if (HasAuthority())
	{
		StartPlaying(RepProperties.bReversePlayback);
	}
}

void AVornicAnimationSequence::Reverse()
{
	if (!HasAuthority())
	{
		return;
	}
	const float Lower = FMath::Min(PlayRangeStart, PlayRangeEnd);
	const float Upper = FMath::Max(PlayRangeStart, PlayRangeEnd);
	if (FMath::Abs(CurrentFrameAsFloat - Lower) <= FrameTolerance)
	{
		Seek(Upper);
	}
	StartPlaying(true);
}

void AVornicAnimationSequence::ReverseFromEnd()
{
	if (!HasAuthority())
	{
		return;
	}
	Seek(PlayRangeEnd);
	StartPlaying(true);
}

void AVornicAnimationSequence::RegisterAttachedNode(AVornicTransformNode* Node)
{
	if (Node && !GetAttachedNodes().Contains(Node))
	{
		AttachedNodes.Add(Node);
	}
}

void AVornicAnimationSequence::UnregisterAttachedNode(AVornicTransformNode* Node)
{
	AttachedNodes.RemoveAll([Node](const TWeakObjectPtr<AVornicTransformNode>& Entry) { return Entry.Get() == Node; });
}

TArray<AVornicTransformNode*> AVornicAnimationSequence::GetAttachedNodes() const
{
	TArray<AVornicTransformNode*> Live;
	for (const TWeakObjectPtr<AVornicTransformNode>& Entry : AttachedNodes)
	{
		if (AVornicTransformNode* Node = Entry.Get())
		{
			Live.Add(Node);
		}
	}
	return Live;
}

void AVornicAnimationSequence::DetachSequence()
{
	const TArray<AVornicTransformNode*> Nodes = GetAttachedNodes();
	AttachedNodes.Reset();
	for (AVornicTransformNode* Node : Nodes)
	{
		Node->DetachNodeSequence();
	}
}

void AVornicAnimationSequence::Stop()
{
	if (HasAuthority())
	{
		bPlaying = false;
		UVornicCollabSceneSession::ForwardTouch(this, TEXT("seqs"), UVornicRoomClock::Key(GetEntityGuid()));
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifySequenceStopped(this);
		}
	}
}

void AVornicAnimationSequence::Tick(float DeltaSeconds)
{
	AActor::Tick(DeltaSeconds);
	if (!bPlaying || DeltaSeconds <= 0.0f)
	{
		return;
	}
	const float Lower = FMath::Min(PlayRangeStart, PlayRangeEnd);
	const float Upper = FMath::Max(PlayRangeStart, PlayRangeEnd);
	const float Step = DeltaSeconds * FramesPerSecond * RepProperties.PlayRate;
	float Next = CurrentFrameAsFloat + (RepProperties.bReversePlayback ? -Step : Step);
	const bool bPassedEnd = RepProperties.bReversePlayback ? Next <= Lower : Next >= Upper;
	if (!bPassedEnd)
	{
		Seek_Internal(Next);
		return;
	}
	const float Edge = RepProperties.bReversePlayback ? Lower : Upper;
	if (RepProperties.bSwinging && (RepProperties.bLooping || SwingTurnsLeft > 0))
	{
		if (!RepProperties.bLooping)
		{
			--SwingTurnsLeft;
		}
		RepProperties.bReversePlayback = !RepProperties.bReversePlayback;
		AnimateToFrame_Internal(Edge);
		return;
	}
	if (RepProperties.bLooping && !RepProperties.bSwinging)
	{
		AnimateToFrame_Internal(RepProperties.bReversePlayback ? Upper : Lower);
		return;
	}
	if (HasAuthority())
	{
		Stop();
		Seek(Edge);
	}
	else
	{
		AnimateToFrame_Internal(Edge);
	}
	OnSequenceEnded.Broadcast();
}

void AVornicAnimationSequence::AddTransformKeyFrame(const FVornicGUID& TransformGuid, const FVornicTransformKeyFrame& Key)
{
	TransformGuids.Add(TransformGuid);
	TArray<FVornicTransformKeyFrame>& Keys = TransformKeyFrames.FindOrAdd(TransformGuid);
	int32 Insert = Keys.Num();
	while (Insert > 0 && Keys[Insert - 1].Frame > Key.Frame)
	{
		--Insert;
	}
	Keys.InsertDefaulted(Insert);
	Keys[Insert] = Key;
}

bool AVornicAnimationSequence::GetMatrixValueForTransformAtFrame(const FVornicGUID& TransformGuid, int32 Frame, FMatrix& Out) const
{
	const TArray<FVornicTransformKeyFrame>* Keys = TransformKeyFrames.Find(TransformGuid);
	if (!Keys || Keys->Num() == 0)
	{
		return false;
	}
	if (Frame <= (*Keys)[0].Frame)
	{
		Out = (*Keys)[0].Matrix;
		return true;
	}
	for (int32 Index = 1; Index < Keys->Num(); ++Index)
	{
		const FVornicTransformKeyFrame& Before = (*Keys)[Index - 1];
		const FVornicTransformKeyFrame& After = (*Keys)[Index];
		if (Frame <= After.Frame)
		{
			const double Span = double(After.Frame - Before.Frame);
			const double Alpha = Span > 0.0 ? double(Frame - Before.Frame) / Span : 1.0;
			FTransform Blended;
			Blended.Blend(FTransform(Before.Matrix), FTransform(After.Matrix), Alpha);
			Out = Blended.ToMatrixWithScale();
			return true;
		}
	}
	Out = Keys->Last().Matrix;
	return true;
}

void AVornicAnimationSequence::AddAllKeyFrames(int32 /*Unused1*/, int32 /*Unused2*/, const TSet<FVornicGUID>& InTransformGuids,
	const TMap<FVornicGUID, TArray<FVornicTransformKeyFrame>>& InTransformKeys)
{
	TransformGuids = InTransformGuids;
	TransformKeyFrames.Reset();
	for (const auto& Pair : InTransformKeys)
	{
		for (const FVornicTransformKeyFrame& Key : Pair.Value)
		{
			AddTransformKeyFrame(Pair.Key, Key);
		}
	}
}

void AVornicAnimationSequence::AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, UVornicBasicMaterial* Material)
{
	MaterialGuids.Add(NodeGuid);
	MaterialKeyFrames.FindOrAdd(NodeGuid).Add(TPair<int32, UVornicBasicMaterial*>(Frame, Material));
}

void AVornicAnimationSequence::AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, ULightComponent* Light)
{
	LightGuids.Add(NodeGuid);
	LightKeyFrames.FindOrAdd(NodeGuid).Add(TPair<int32, ULightComponent*>(Frame, Light));
}

void AVornicAnimationSequence::AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, bool bVisible)
{
	VisibilityGuids.Add(NodeGuid);
	VisibilityKeyFrames.FindOrAdd(NodeGuid).Add(TPair<int32, bool>(Frame, bVisible));
}

void AVornicAnimationSequence::AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, double Value)
{
	MorphGuids.Add(NodeGuid);
	MorphKeyFrames.FindOrAdd(NodeGuid).Add(TPair<int32, double>(Frame, Value));
}

void AVornicAnimationSequence::EndGrabAnimationNodes(const TSet<FVornicGUID>& TransformKeys) const
{
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteTakenByLogic(TransformKeys);
	}
	UWorld* World = GetWorld();
	if (!World || TransformKeys.Num() == 0)
	{
		return;
	}
	for (const TWeakObjectPtr<AActor>& Entry : World->GetPlayerControllerActors())
	{
		const APlayerController* Controller = Cast<APlayerController>(Entry.Get());
		const APawn* Pawn = Controller && Controller->IsLocalController() ? Controller->GetPawn() : nullptr;
		UVornicInteractionHandler* Handler = Pawn ? Pawn->FindComponentByClass<UVornicInteractionHandler>() : nullptr;
		if (!Handler)
		{
			continue;
		}
		TArray<int32> Ids;
		Handler->GetAllInteractionData().GetKeys(Ids);
		for (const int32 Id : Ids)
		{
			AVornicTransformNode* Node = Handler->IsGrabbing(Id) ? Handler->GetGrabbed(Id) : nullptr;
			const TSharedPtr<FVornicTransform> Transform = IsValid(Node) ? Node->GetVornicTransform() : nullptr;
			if (Transform && TransformKeys.Contains(Transform->GetEntityGuid()))
			{
				Handler->EndGrab(Id);
				Node->ResetToInitialParentNode(TEXT(""));
			}
		}
	}
}
