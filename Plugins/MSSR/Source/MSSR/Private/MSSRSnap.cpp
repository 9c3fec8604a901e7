// Snapping actors and components onto a found socket pair: one rigid move with rotation steps and
// scale matching, applied to every selected object that is not carried by another, and attachment.
#include "MSSRBPLibrary.h"

#include "Components/SplineComponent.h"
#include "Components/StaticMeshComponent.h"
#include "GameFramework/Actor.h"

namespace
{
	// The part of an angle left over from the nearest whole multiple of the step (0 keeps nothing).
	double SnapAngle(double Angle, double Step)
	{
		// The result lies from -Step/2 up to but not including Step/2. With a step of 90, an angle
		// of 100 leaves 10, and 45 leaves -45 because the half rounds up. A step of 360 leaves any
		// angle between -180 and 180 as it is. The zero test also keeps the division from running
		// with Step 0.
		return Step == 0.0 ? 0.0 : Angle - FMath::FloorToDouble(Angle / Step + 0.5) * Step;
	}

	// The settings' defaults go in before parsing because SocketParams writes only what the tokens
	// name; whatever no token names keeps its default.
	FSnapParameters NameParams(const FSnapSettings& Settings, const FString& Rest)
	{
		FSnapParameters Params;
		Params.SnapAngles = Settings.DefaultRotSnap;
		Params.SnapScale = Settings.DefaultScaleSnap;
		UMSSRBPLibrary::SocketParams(Rest, Params);
		return Params;
	}

	// The target's tokens first, then the source's; attachment only from the target.
	FSnapParameters MergeParams(const FSnapSettings& Settings, const FSnapSocket& Source, const FSnapSocket& Target)
	{
		FSnapParameters Merged;
		if (Settings.bIgnoreSocketParams)
		{
			// With every flag false, ComputeMove falls back to the settings' default steps and
			// scale switches, and nothing is attached to the target.
			return Merged;
		}
		const FSnapParameters S = NameParams(Settings, Source.Rest);
		const FSnapParameters T = NameParams(Settings, Target.Rest);
		// The three steps come from one socket as a whole and are not mixed per axis: if both
		// names give rotation, the source's angles are dropped entirely. Scale below follows the
		// same rule, but is decided separately, so rotation may come from one socket and scale
		// from the other.
		if (T.bRotate || S.bRotate)
		{
			Merged.bRotate = true;
			Merged.SnapAngles = T.bRotate ? T.SnapAngles : S.SnapAngles;
		}
		if (T.bScale || S.bScale)
		{
			Merged.bScale = true;
			Merged.SnapScale = T.bScale ? T.SnapScale : S.SnapScale;
		}
		Merged.bAttach = T.bAttach;
		return Merged;
	}

	// The move of one snap: the new source socket transform and the refreshed source, for every
	// moved object's transform.
	struct FSnapMove
	{
		FTransform Source;
		FTransform NewSource;

		// W keeps its offset from the source socket; the translation goes on a 0.001 grid.
		FTransform Apply(const FTransform& W) const
		{
			// Rotation and scale change along with position, so an object far from the socket
			// swings around it. All objects given the same move keep their arrangement, apart from
			// the rounding below, which touches only the translation.
			FTransform Out = W.GetRelativeTransform(Source) * NewSource;
			const double Grid = double(0.001f);
			const FVector L = Out.GetTranslation();
			Out.SetTranslation(FVector(FMath::GridSnap(L.X, Grid), FMath::GridSnap(L.Y, Grid), FMath::GridSnap(L.Z, Grid)));
			return Out;
		}
	};

	// Steps 1 to 9 of a snap: false when either socket's component is gone.
	bool ComputeMove(const FSnapSettings& Settings, FSnapSocket& Source, FSnapSocket& Target, FSnapParameters& OutParams, FSnapMove& OutMove)
	{
		if (!Source.Comp.IsValid() || !Target.Comp.IsValid())
		{
			return false;
		}
		// The sockets may have moved since the search, so both are read again. The fresh values
		// are written back into the caller's sockets and end up in the result, where UpdateResult
		// takes the target's as its baseline.
		Source.T = UMSSRBPLibrary::GetSocketTransform(Source);
		Target.T = UMSSRBPLibrary::GetSocketTransform(Target);
		const FTransform& S = Source.T;
		// The half turn about the target's own Z axis comes first, so a source laid exactly on
		// Flipped faces against the target's forward axis.
		const FTransform Flipped = FTransform(FRotator(0.0, 180.0, 0.0)) * Target.T;
		// Rel is the full change that would lay the source on the flipped target, expressed in the
		// source's own frame. Its translation is never altered below, so the socket origins meet
		// even where rotation or scale is held back.
		FTransform Rel = Flipped.GetRelativeTransform(S);
		OutParams = MergeParams(Settings, Source, Target);
		const bool bNoScale = Settings.bIgnoreSplineSocketScale && (Source.Comp->IsA<USplineComponent>() || Target.Comp->IsA<USplineComponent>());
		const FVector Steps = OutParams.bRotate ? OutParams.SnapAngles : Settings.DefaultRotSnap;
		FRotator Turn = Rel.Rotator();
		// Only the remainder of each angle is turned. If the source is rolled 100 degrees away and
		// the step is 90, it rolls by 10 and stays one whole step off; step 360 closes the gap
		// fully, and step 0 leaves that axis unturned.
		Turn.Roll = SnapAngle(Turn.Roll, Steps.X);
		Turn.Pitch = SnapAngle(Turn.Pitch, Steps.Y);
		Turn.Yaw = SnapAngle(Turn.Yaw, Steps.Z);
		Rel.SetRotation(FQuat(Turn));
		if (bNoScale)
		{
			Rel.SetScale3D(FVector::OneVector);
		}
		else
		{
			const FVector Switches = OutParams.bScale ? OutParams.SnapScale : Settings.DefaultScaleSnap;
			// This is the ratio of target to source scale: source 0.5 and target 2 give 4. Setting
			// an axis to 1 therefore keeps the object's present size there.
			FVector Scale = Rel.GetScale3D();
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				if (Switches[Axis] == 0.0)
				{
					Scale[Axis] = 1.0;
				}
			}
			Rel.SetScale3D(Scale);
		}
		OutMove.Source = S;
		OutMove.NewSource = Rel * S;
		return true;
	}

	FTransform ActorWorld(const AActor* Actor)
	{
		const USceneComponent* Root = Actor->GetRootComponent();
		return Root ? Root->GetComponentTransform() : FTransform::Identity;
	}

	void AddMoved(FSnapResult& Result, UObject* Object, const FTransform& NewTransform)
	{
		FObjectAndTransform& Entry = Result.NewTransforms.AddDefaulted_GetRef();
		Entry.Object = Object;
		Entry.T = NewTransform;
	}

	void FillResult(FSnapResult& Result, const FSnapSocket& Source, const FSnapSocket& Target, const FSnapParameters& Params)
	{
		Result.SourceSocket = Source;
		Result.TargetSocket = Target;
		Result.SnapParams = Params;
	}
}

bool UMSSRBPLibrary::SnapSel(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, bool bSearchOnly, FSnapResult& Result, FSnapSocket& Source,
	FSnapSocket& Target, TSet<const AActor*>& Attached)
{
	FSnapParameters Params;
	FSnapMove Move;
	// The move has to be fixed before the first actor is moved, because the source socket travels
	// with its actor. The same move then serves the whole selection.
	if (!ComputeMove(Settings, Source, Target, Params, Move))
	{
		return false;
	}
	UPrimitiveComponent* TargetComp = Target.Comp.Get();
	AActor* TargetOwner = TargetComp->GetOwner();
	// Num counts every entry passed in, including stale ones, so attachment to the target needs a
	// list of exactly one.
	const bool bAttachToTarget = Params.bAttach && Actors.Num() == 1 && TargetOwner != nullptr;
	bool bAny = false;
	for (const TWeakObjectPtr<AActor>& Weak : Actors)
	{
		AActor* Actor = Weak.Get();
		// Actors attached below the selection follow their parent when it is moved; moving them
		// here as well would shift them twice.
		if (!IsValid(Actor) || Attached.Contains(Actor))
		{
			continue;
		}
		bAny = true;
		// An actor already hanging from the target's owner is released first. Otherwise the parent
		// test further down would skip it, and it would stay on its old component or socket
		// instead of the one just found.
		if (!bSearchOnly && bAttachToTarget && Actor->GetAttachParentActor() == TargetOwner)
		{
			Actor->DetachFromActor(FDetachmentTransformRules(EDetachmentRule::KeepWorld, false));
		}
		const FTransform NewTransform = Move.Apply(ActorWorld(Actor));
		if (!bSearchOnly)
		{
			Actor->SetActorTransform(NewTransform);
		}
		AddMoved(Result, Actor, NewTransform);
		if (bSearchOnly)
		{
			// A search-only call reports the destination but changes neither transforms nor
			// attachments.
			continue;
		}
		// KeepWorld holds the actor at the snapped transform while its parent changes.
		const FAttachmentTransformRules KeepWorld(EAttachmentRule::KeepWorld, false);
		if (bAttachToTarget && Actor->GetAttachParentActor() != TargetOwner)
		{
			const bool bStaticMesh = TargetComp->IsA<UStaticMeshComponent>();
			Actor->AttachToComponent(TargetComp, KeepWorld, bStaticMesh || !Settings.bAttachToSocket ? NAME_None : Target.FullName);
		}
		else if (Settings.bAttachToParent && TargetOwner)
		{
			AActor* Parent = TargetOwner->GetAttachParentActor();
			if (Parent && Actor->GetAttachParentActor() != Parent)
			{
				Actor->AttachToActor(Parent, KeepWorld, NAME_None);
			}
		}
	}
	// If every actor was stale or carried, the result's sockets and parameters are left unwritten.
	if (!bAny)
	{
		return false;
	}
	FillResult(Result, Source, Target, Params);
	return true;
}

bool UMSSRBPLibrary::SnapSelComp(const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings, bool bTestOnly, FSnapResult& Result,
	FSnapSocket& Source, FSnapSocket& Target)
{
	FSnapParameters Params;
	FSnapMove Move;
	if (!ComputeMove(Settings, Source, Target, Params, Move))
	{
		return false;
	}
	// The complete list must exist before the loop below, since a parent may stand later in the
	// selection than its child.
	TArray<USceneComponent*> Selected;
	for (const TWeakObjectPtr<USceneComponent>& Weak : Components)
	{
		if (USceneComponent* Comp = Weak.Get(); IsValid(Comp))
		{
			Selected.Add(Comp);
		}
	}
	bool bAny = false;
	for (USceneComponent* Comp : Selected)
	{
		bool bCarried = false;
		// The walk covers the whole parent chain, not just the direct parent. With A above B above
		// C, and only A and C selected, C is still skipped because moving A carries it.
		for (const USceneComponent* Up = Comp->GetAttachParent(); Up && !bCarried; Up = Up->GetAttachParent())
		{
			bCarried = Selected.Contains(Up);
		}
		if (bCarried)
		{
			continue;
		}
		bAny = true;
		const FTransform NewTransform = Move.Apply(Comp->GetComponentTransform());
		if (!bTestOnly)
		{
			Comp->SetWorldTransform(NewTransform);
		}
		AddMoved(Result, Comp, NewTransform);
	}
	if (!bAny)
	{
		return false;
	}
	// An attachment token is only reported through the parameters here; the components keep their
	// parents.
	FillResult(Result, Source, Target, Params);
	return true;
}

bool UMSSRBPLibrary::SnapActors_Impl(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, bool bSearchOnly, FSnapResult& Result)
{
	// SnapSel appends, so a reused result must be emptied first. On failure its sockets and
	// parameters keep their earlier values.
	Result.NewTransforms.Empty();
	FSnapSocket Source;
	FSnapSocket Target;
	TSet<const AActor*> Attached;
	if (!SearchSel(Actors, Settings, Source, Target, Attached))
	{
		return false;
	}
	return SnapSel(Actors, Settings, bSearchOnly, Result, Source, Target, Attached);
}

bool UMSSRBPLibrary::SnapComponents_Impl(const TArray<TWeakObjectPtr<USceneComponent>>& Components, FSnapSettings Settings, bool bTestOnly, FSnapResult& Result)
{
	Result.NewTransforms.Empty();
	FSnapSocket Source;
	FSnapSocket Target;
	if (!SearchSelComp(Components, Settings, Source, Target))
	{
		return false;
	}
	return SnapSelComp(Components, Settings, bTestOnly, Result, Source, Target);
}

bool UMSSRBPLibrary::SnapActors(const TArray<AActor*>& Actors, FSnapSettings SnapSettings, bool SearchOnly, FSnapResult& Result)
{
	TArray<TWeakObjectPtr<AActor>> Weak;
	for (AActor* Actor : Actors)
	{
		// Null entries stay in the list as empty weak pointers, which SnapSel skips.
		Weak.Add(Actor);
	}
	return SnapActors_Impl(Weak, MoveTemp(SnapSettings), SearchOnly, Result);
}

bool UMSSRBPLibrary::SnapActor(AActor* Actor, FSnapSettings SnapSettings, bool SearchOnly, FTransform& NewTransform, FSnapResult& Result)
{
	const bool bFound = SnapActors(TArray<AActor*>{Actor}, MoveTemp(SnapSettings), SearchOnly, Result);
	if (bFound && Result.NewTransforms.Num() > 0)
	{
		NewTransform = Result.NewTransforms[0].T;
	}
	else if (Actor)
	{
		// Without a snap the caller gets the actor's present transform. For a null actor
		// NewTransform is left untouched.
		NewTransform = ActorWorld(Actor);
	}
	return bFound;
}

bool UMSSRBPLibrary::SnapComponents(TArray<USceneComponent*> Components, FSnapSettings SnapSettings, bool TestOnly, FSnapResult& Result)
{
	TArray<TWeakObjectPtr<USceneComponent>> Weak;
	for (USceneComponent* Comp : Components)
	{
		Weak.Add(Comp);
	}
	return SnapComponents_Impl(Weak, MoveTemp(SnapSettings), TestOnly, Result);
}

bool UMSSRBPLibrary::UpdateResult(const FSnapResult& Result, TArray<FObjectAndTransform>& Updated)
{
	// The stored destinations are handed out even when the function returns false, so Updated is
	// usable either way.
	Updated = Result.NewTransforms;
	if (!Result.TargetSocket.Comp.IsValid())
	{
		return false;
	}
	const FTransform& Old = Result.TargetSocket.T;
	const FTransform New = GetSocketTransform(Result.TargetSocket);
	constexpr double Tolerance = 0.0001;
	if (Old.GetTranslation().Equals(New.GetTranslation(), Tolerance) && Old.GetScale3D().Equals(New.GetScale3D(), Tolerance)
		&& Old.GetRotation().Equals(New.GetRotation(), Tolerance))
	{
		return false;
	}
	for (FObjectAndTransform& Entry : Updated)
	{
		// Each destination keeps its offset from the target socket. If the target went from X 100
		// to X 130 without turning, a destination at X 90 becomes X 120. Result itself is not
		// changed, so repeated calls measure from the same baseline and do not build up error.
		Entry.T = Entry.T.GetRelativeTransform(Old) * New;
	}
	return true;
}
