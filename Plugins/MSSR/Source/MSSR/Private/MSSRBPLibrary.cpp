#include "MSSRBPLibrary.h"

#include <cfloat>

#include "Components/PrimitiveComponent.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Actor.h"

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
		for (const FComponentSocketDescription& Socket : Sockets)
		{
			FSnapSocket Found;
			Found.Comp = Component;
			Found.FullName = Socket.Name;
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

	bool IsPartOf(const AActor* Candidate, const AActor* Actor)
	{
		return Candidate == Actor || (Candidate && Candidate->IsAttachedTo(Actor)) || (Actor && Actor->IsAttachedTo(Candidate));
	}
}

bool UMSSRBPLibrary::SnapActor(AActor* Actor, const FSnapSettings& Settings, bool bSearchOnly, FTransform& NewTransform, FSnapResult& Result)
{
	Result = FSnapResult();
	NewTransform = IsValid(Actor) ? Actor->GetActorTransform() : FTransform::Identity;
	UWorld* World = IsValid(Actor) ? Actor->GetWorld() : nullptr;
	if (!World)
	{
		return false;
	}
	const TArray<FSnapSocket> Sources = CollectSockets(Actor);
	if (Sources.Num() == 0)
	{
		return false;
	}
	const FTransform ActorWorld = Actor->GetActorTransform();
	double BestDistance = DBL_MAX;
	bool bFound = false;
	for (TActorIterator<AActor> It(World); It; ++It)
	{
		AActor* Other = *It;
		if (!IsValid(Other) || IsPartOf(Other, Actor))
		{
			continue;
		}
		for (const FSnapSocket& Target : CollectSockets(Other))
		{
			const FSnapSocketName TargetName = FSnapSocketName::Parse(Target.FullName.ToString());
			for (const FSnapSocket& Source : Sources)
			{
				const FSnapSocketName SourceName = FSnapSocketName::Parse(Source.FullName.ToString());
				if (!SourceName.Pairs(TargetName))
				{
					continue;
				}
				const double Distance = FVector::Dist(Source.Transform.GetLocation(), Target.Transform.GetLocation());
				if (Distance > Settings.SearchDistance || Distance >= BestDistance)
				{
					continue;
				}
				const FQuat Rotation = AlignedRotation(Source.Transform.GetRotation(), Target.Transform.GetRotation(), SourceName, Settings.DefaultRotationSnap);
				if (Settings.MaxAngle > 0.0 && FMath::RadiansToDegrees(Source.Transform.GetRotation().AngularDistance(Rotation)) > Settings.MaxAngle)
				{
					continue;
				}
				// The actor moves so that its source socket lands on the target socket.
				const FTransform SourceRelative = Source.Transform.GetRelativeTransform(ActorWorld);
				const FTransform Joined(Rotation, Target.Transform.GetLocation(), Source.Transform.GetScale3D());
				NewTransform = FTransform(SourceRelative.ToMatrixWithScale().Inverse() * Joined.ToMatrixWithScale());
				Result.SourceSocket = Source;
				Result.TargetSocket = Target;
				BestDistance = Distance;
				bFound = true;
			}
		}
	}
	if (!bFound)
	{
		NewTransform = ActorWorld;
		return false;
	}
	Result.NewTransform = NewTransform;
	if (!bSearchOnly)
	{
		Actor->SetActorTransform(NewTransform);
	}
	return true;
}
