#include "MSSRBPLibrary.h"

#include <cfloat>

#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Components/PrimitiveComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/OverlapResult.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"

const FName UMSSRBPLibrary::NAME_NoSnap(TEXT("nosnap"));

FSnapSettings::FSnapSettings()
{
	SourceComponentClasses.Add(UStaticMeshComponent::StaticClass());
	TargetComponentClasses.Add(UStaticMeshComponent::StaticClass());
}

FSnapSocketName FSnapSocketName::Parse(const FString& Name)
{
	FSnapSocketName Out;
	TArray<FString> Parts;
	Name.ParseIntoArray(Parts, TEXT("_"), false);
	if (Parts.Num() == 0)
	{
		return Out;
	}
	Out.MatchName = Parts[0];
	if (!Out.MatchName.IsEmpty())
	{
		const TCHAR Last = Out.MatchName[Out.MatchName.Len() - 1];
		if (Last == TEXT('+') || Last == TEXT('-'))
		{
			Out.Polarity = Last;
			Out.MatchName.LeftChopInline(1);
		}
	}
	for (int32 Index = 1; Index < Parts.Num(); ++Index)
	{
		const FString& Part = Parts[Index];
		if (Part.Len() < 2 || (Part[0] != TEXT('R') && Part[0] != TEXT('r')))
		{
			continue;
		}
		FString Number = Part.Mid(1);
		TCHAR Axis = TEXT('X');
		if (Number.Len() > 0 && FChar::IsAlpha(Number[0]))
		{
			Axis = FChar::ToUpper(Number[0]);
			Number = Number.Mid(1);
		}
		if (Number.IsNumeric() && (Axis == TEXT('X') || Axis == TEXT('Y') || Axis == TEXT('Z')))
		{
			Out.RotationAxis = Axis;
			Out.RotationStep = FCString::Atod(*Number);
		}
	}
	return Out;
}

bool FSnapSocketName::Pairs(const FSnapSocketName& Other) const
{
	if (MatchName.IsEmpty() || !MatchName.Equals(Other.MatchName, ESearchCase::IgnoreCase))
	{
		return false;
	}
	return !(Polarity != 0 && Polarity == Other.Polarity);
}

TArray<FSnapSocket> UMSSRBPLibrary::CollectSockets(const AActor* Actor)
{
	TArray<FSnapSocket> Out;
	if (!IsValid(Actor))
	{
		return Out;
	}
	TArray<UPrimitiveComponent*> Components;
	Actor->GetComponents(Components);
	for (UPrimitiveComponent* Component : Components)
	{
		if (!IsValid(Component) || !Component->IsRegistered() || !Component->HasAnySockets())
		{
			continue;
		}
		TArray<FComponentSocketDescription> Sockets;
		Component->QuerySupportedSockets(Sockets);
		for (int32 Index = 0; Index < Sockets.Num(); ++Index)
		{
			const FComponentSocketDescription& Socket = Sockets[Index];
			FSnapSocket Found;
			Found.Comp = Component;
			Found.FullName = Socket.Name;
			Found.Index = Index;
			Found.Transform = Component->GetSocketTransform(Socket.Name, RTS_World);
			Out.Add(MoveTemp(Found));
		}
	}
	return Out;
}

namespace
{
	// The target socket's rotation turned about its step axis to the orientation nearest to the
	// source socket's.
	FQuat AlignedRotation(const FQuat& Source, const FQuat& Target, const FSnapSocketName& Name, double DefaultStep)
	{
		const double Step = Name.RotationStep > 0.0 ? Name.RotationStep : DefaultStep;
		if (!(Step > 0.0))
		{
			return Target;
		}
		const FVector Axis = Name.RotationAxis == TEXT('Y') ? FVector(0, 1, 0) : Name.RotationAxis == TEXT('Z') ? FVector(0, 0, 1) : FVector(1, 0, 0);
		FQuat Best = Target;
		double BestAngle = DBL_MAX;
		const int32 Steps = FMath::Clamp(int32(FMath::RoundToDouble(360.0 / Step)), 1, 360);
		for (int32 Index = 0; Index < Steps; ++Index)
		{
			const FQuat Candidate = Target * FQuat(Axis, FMath::DegreesToRadians(Step * Index));
			const double Angle = Source.AngularDistance(Candidate);
			if (Angle < BestAngle)
			{
				BestAngle = Angle;
				Best = Candidate;
			}
		}
		return Best;
	}

	// Whether the component's exact class is in the list (subclasses are not).
	bool IsListed(const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes, const UPrimitiveComponent* Component)
	{
		const FSoftObjectPath Path(Component->GetClass());
		for (const TSoftClassPtr<UPrimitiveComponent>& Entry : Classes)
		{
			if (Entry.ToSoftObjectPath() == Path)
			{
				return true;
			}
		}
		return false;
	}

	bool TakesPart(const FSnapSettings& Settings, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes, const UPrimitiveComponent* Component)
	{
		return IsValid(Component) && IsListed(Classes, Component) && !(Settings.bUseNoSnapTag && Component->ComponentHasTag(UMSSRBPLibrary::NAME_NoSnap));
	}

	// The actor's sockets on the components of the listed classes.
	TArray<FSnapSocket> CollectListedSockets(const AActor* Actor, const FSnapSettings& Settings, const TArray<TSoftClassPtr<UPrimitiveComponent>>& Classes)
	{
		TArray<FSnapSocket> Sockets = UMSSRBPLibrary::CollectSockets(Actor);
		Sockets.RemoveAll([&](const FSnapSocket& Socket) { return !TakesPart(Settings, Classes, Socket.Comp.Get()); });
		return Sockets;
	}

	// A socket's own group for the open test: its actor and, when that hangs from a parent, the
	// parent with everything hanging below it.
	void AddOwnGroup(AActor* Owner, TArray<const AActor*>& Group)
	{
		if (!IsValid(Owner) || Owner->IsActorBeingDestroyed())
		{
			return;
		}
		Group.Add(Owner);
		AActor* Parent = Owner->GetAttachParentActor();
		if (!IsValid(Parent) || Parent->IsActorBeingDestroyed())
		{
			return;
		}
		TArray<AActor*> Walk{Parent};
		while (Walk.Num() > 0)
		{
			AActor* Next = Walk.Pop(false);
			if (Group.Contains(Next))
			{
				continue;
			}
			Group.Add(Next);
			TArray<AActor*> Children;
			Next->GetAttachedActors(Children);
			Walk.Append(Children);
		}
	}

	bool IsPartOf(const AActor* Candidate, const AActor* Actor)
	{
		return Candidate == Actor || (Candidate && Candidate->IsAttachedTo(Actor)) || (Actor && Actor->IsAttachedTo(Candidate));
	}
}

bool UMSSRBPLibrary::CheckSocketOpen(const FSnapSettings& Settings, const FSnapSocket& Socket, const TSet<AActor*>& MovingActors, bool bSourceSide)
{
	const UPrimitiveComponent* Component = Socket.Comp.Get();
	if (!IsValid(Component))
	{
		return false;
	}
	UWorld* World = Component->GetWorld();
	if (!World)
	{
		return true;
	}
	const double Radius = Settings.OpenCheckRadius;
	const FVector Probe = Socket.Transform.GetLocation() + Socket.Transform.GetRotation().RotateVector(FVector(-Radius, 0.0, 0.0));
	TArray<const AActor*> Group;
	AddOwnGroup(Component->GetOwner(), Group);
	FCollisionQueryParams Params(FName(TEXT("SphereOverlapComponents")), false);
	for (const AActor* Member : Group)
	{
		Params.AddIgnoredActor(Member);
	}
	TArray<FOverlapResult> Overlaps;
	World->OverlapMultiByObjectType(Overlaps, Probe, FQuat::Identity, FCollisionObjectQueryParams(FCollisionObjectQueryParams::AllObjects),
		FCollisionShape::MakeSphere(float(Radius)), Params);
	for (const FOverlapResult& Overlap : Overlaps)
	{
		const UPrimitiveComponent* Other = Overlap.GetComponent();
		if (!IsValid(Other) || !IsListed(Settings.TargetComponentClasses, Other))
		{
			continue;
		}
		const bool bMoving = MovingActors.Contains(Other->GetOwner());
		if (bSourceSide == bMoving)
		{
			return false;
		}
	}
	return true;
}

FSnapSearchSnapshot FSnapSearchSnapshot::Take(const TArray<TWeakObjectPtr<AActor>>& Actors, TSet<AActor*>& MovingActors, const FSnapSettings* InSettings)
{
	const FSnapSettings Defaults;
	const FSnapSettings& Settings = InSettings ? *InSettings : Defaults;
	FSnapSearchSnapshot Out;
	MovingActors.Reset();
	TArray<AActor*> Given;
	UWorld* World = nullptr;
	for (const TWeakObjectPtr<AActor>& Weak : Actors)
	{
		AActor* Actor = Weak.Get();
		if (!IsValid(Actor) || Given.Contains(Actor))
		{
			continue;
		}
		Given.Add(Actor);
		MovingActors.Add(Actor);
		World = World ? World : Actor->GetWorld();
		const FTransform ActorWorld = Actor->GetActorTransform();
		for (FSnapSocket& Socket : CollectListedSockets(Actor, Settings, Settings.SourceComponentClasses))
		{
			FSnapCandidate Candidate;
			Candidate.Name = FSnapSocketName::Parse(Socket.FullName.ToString());
			Candidate.Socket = MoveTemp(Socket);
			Candidate.ActorWorld = ActorWorld;
			Out.Sources.Add(MoveTemp(Candidate));
		}
	}
	for (const AActor* Actor : Given)
	{
		TArray<AActor*> Attached;
		Actor->GetAttachedActors(Attached, true, true);
		for (AActor* Child : Attached)
		{
			if (IsValid(Child))
			{
				MovingActors.Add(Child);
			}
		}
	}
	if (!World || Out.Sources.Num() == 0)
	{
		return Out;
	}
	if (Settings.bSnapOpenOnly)
	{
		Out.Sources.RemoveAll([&](const FSnapCandidate& Source) { return !UMSSRBPLibrary::CheckSocketOpen(Settings, Source.Socket, MovingActors, true); });
	}
	const TFunction<bool(const FSnapSocket&, const TSet<const AActor*>&)>* Filter = Settings.SocketFilter ? &Settings.SocketFilter : nullptr;
	TSet<const AActor*> Snapped;
	for (AActor* Moving : MovingActors)
	{
		Snapped.Add(Moving);
	}
	for (TActorIterator<AActor> It(World); It; ++It)
	{
		AActor* Other = *It;
		if (!IsValid(Other) || MovingActors.Contains(Other))
		{
			continue;
		}
		bool bPart = false;
		for (const AActor* Actor : Given)
		{
			bPart = bPart || IsPartOf(Other, Actor);
		}
		if (bPart)
		{
			continue;
		}
		for (FSnapSocket& Socket : CollectListedSockets(Other, Settings, Settings.TargetComponentClasses))
		{
			// Sockets out of every source's reach cannot pair; the open test and the filter are
			// asked only about the others.
			const bool bInReach = Out.Sources.ContainsByPredicate([&](const FSnapCandidate& Source) {
				return FVector::Dist(Source.Socket.Transform.GetLocation(), Socket.Transform.GetLocation()) <= Settings.SearchDist;
			});
			if (!bInReach || (Settings.bSnapOpenOnly && !UMSSRBPLibrary::CheckSocketOpen(Settings, Socket, MovingActors, false)))
			{
				continue;
			}
			if (Filter && (*Filter)(Socket, Snapped))
			{
				continue;
			}
			FSnapCandidate Candidate;
			Candidate.Name = FSnapSocketName::Parse(Socket.FullName.ToString());
			Candidate.Socket = MoveTemp(Socket);
			Candidate.ActorWorld = Other->GetActorTransform();
			Out.Targets.Add(MoveTemp(Candidate));
		}
	}
	return Out;
}

bool FSnapSearchSnapshot::Search(const FSnapSettings& Settings, FSnapResult& Result) const
{
	double BestDistance = DBL_MAX;
	bool bFound = false;
	for (const FSnapCandidate& Target : Targets)
	{
		for (const FSnapCandidate& Source : Sources)
		{
			if (!Source.Name.Pairs(Target.Name))
			{
				continue;
			}
			const FTransform& SourceAt = Source.Socket.Transform;
			const FTransform& TargetAt = Target.Socket.Transform;
			const double Distance = FVector::Dist(SourceAt.GetLocation(), TargetAt.GetLocation());
			if (Distance > Settings.SearchDist || Distance >= BestDistance)
			{
				continue;
			}
			const FQuat Rotation = AlignedRotation(SourceAt.GetRotation(), TargetAt.GetRotation(), Source.Name, Settings.DefaultRotationSnap);
			if (Settings.MaxAngle > 0.0 && FMath::RadiansToDegrees(SourceAt.GetRotation().AngularDistance(Rotation)) > Settings.MaxAngle)
			{
				continue;
			}
			// The actor moves so that its source socket lands on the target socket.
			const FTransform SourceRelative = SourceAt.GetRelativeTransform(Source.ActorWorld);
			const FTransform Joined(Rotation, TargetAt.GetLocation(), SourceAt.GetScale3D());
			Result.NewTransform = FTransform(SourceRelative.ToMatrixWithScale().Inverse() * Joined.ToMatrixWithScale());
			Result.SourceSocket = Source.Socket;
			Result.TargetSocket = Target.Socket;
			BestDistance = Distance;
			bFound = true;
		}
	}
	return bFound;
}

bool UMSSRBPLibrary::SearchSel(const TArray<TWeakObjectPtr<AActor>>& Actors, FSnapSettings Settings, FSnapSocket& OutSource, FSnapSocket& OutTarget, TSet<AActor*>& MovingActors)
{
	FSnapResult Result;
	if (!FSnapSearchSnapshot::Take(Actors, MovingActors, &Settings).Search(Settings, Result))
	{
		return false;
	}
	OutSource = Result.SourceSocket;
	OutTarget = Result.TargetSocket;
	return true;
}

bool UMSSRBPLibrary::SnapActor(AActor* Actor, const FSnapSettings& Settings, bool bSearchOnly, FTransform& NewTransform, FSnapResult& Result)
{
	Result = FSnapResult();
	NewTransform = IsValid(Actor) ? Actor->GetActorTransform() : FTransform::Identity;
	if (!IsValid(Actor) || !Actor->GetWorld())
	{
		return false;
	}
	TSet<AActor*> Moving;
	if (!FSnapSearchSnapshot::Take({TWeakObjectPtr<AActor>(Actor)}, Moving, &Settings).Search(Settings, Result))
	{
		Result.NewTransform = FTransform::Identity;
		return false;
	}
	NewTransform = Result.NewTransform;
	if (!bSearchOnly)
	{
		Actor->SetActorTransform(NewTransform);
	}
	return true;
}
